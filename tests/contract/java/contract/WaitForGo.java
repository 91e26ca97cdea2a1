package contract;

import java.io.File;
import java.lang.management.ManagementFactory;

// Prints the VM's options, then "ready", then waits until the file named by
// its argument exists (at most a minute): a start that is still running while
// the test starts another.
public class WaitForGo {
    public static void main(String[] args) throws InterruptedException {
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
            System.out.println("option " + option);
        }
        System.out.println("ready");
        System.out.flush();
        if (args.length > 0) {
            File go = new File(args[0]);
            for (int i = 0; i < 600 && !go.exists(); ++i) Thread.sleep(100);
        }
    }
}
