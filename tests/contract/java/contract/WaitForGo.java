package contract;

import java.io.IOException;
import java.lang.management.ManagementFactory;

// Prints the VM's options, then "ready", then waits until its standard input
// ends: a start that is still running while the test starts another.
public class WaitForGo {
    public static void main(String[] args) throws IOException {
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            System.out.println("option " + option);
        }
        System.out.println("ready");
        System.out.flush();
        while (System.in.read() >= 0) {
        }
    }
}
