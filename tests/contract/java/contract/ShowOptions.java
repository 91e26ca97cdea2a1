package contract;

import java.lang.management.ManagementFactory;

// Prints the properties the test sets and the VM's options in the order the
// VM received them.
public class ShowOptions {
    public static void main(String[] args) {
        System.out.println("probe " + System.getProperty("contract.probe"));
        System.out.println("class path " + System.getProperty("java.class.path"));
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            System.out.println("option " + option);
        }
    }
}
