package contract;

// A Java agent whose premain ends the program, while the VM starts, with the
// exit code that its argument gives.
public final class ExitAgent {
    public static void premain(String argument) {
        System.out.println("premain exits with " + argument);
        System.out.flush();
        System.exit(Integer.parseInt(argument));
    }
}
