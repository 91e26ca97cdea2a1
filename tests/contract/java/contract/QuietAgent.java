package contract;

// A Java agent that does nothing: what a monitoring agent is to the VM.
public final class QuietAgent {
    public static void premain(String argument) {
    }
}
