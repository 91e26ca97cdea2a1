package contract;

// An application with its own uncaught-exception handler, as crash reporters
// and loggers install one.
public class Handled {
    public static void main(String[] args) {
        Thread.setDefaultUncaughtExceptionHandler(
                (thread, thrown) -> System.out.println("handled in " + thread.getName() + ": " + thrown.getMessage()));
        throw new IllegalStateException("contract: for the handler");
    }
}
