package hello;

// The sample application: greets, tells which Java runtime runs it, and lists
// the arguments it was given, one per line, so that quoting can be checked.
public class Main {
    public static void main(String[] args) {
        System.out.println("Hello from Java " + System.getProperty("java.version")
                + " in " + System.getProperty("java.home"));
        System.out.println(args.length + (args.length == 1 ? " argument" : " arguments"));
        for (int i = 0; i < args.length; i++) {
            System.out.println("  [" + i + "] " + args[i]);
        }
    }
}
