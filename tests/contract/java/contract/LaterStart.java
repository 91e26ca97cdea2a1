package contract;

// The single instance method of a running instance, as the launcher calls it
// with a later start's arguments: each printed as its code points in hex,
// with the thread it runs on; then main, which says whether the method ran
// on main's thread.
public class LaterStart {
    static volatile Thread caller;

    public static void main(String[] args) {
        System.out.println("main, the method's thread was " + (caller == Thread.currentThread() ? "main's" : "another"));
    }

    public static void openFiles(String[] files) {
        caller = Thread.currentThread();
        System.out.println("openFiles " + files.length + " daemon=" + caller.isDaemon());
        for (String file : files) {
            StringBuilder line = new StringBuilder("arg");
            file.codePoints().forEach(c -> line.append(' ').append(Integer.toHexString(c)));
            System.out.println(line);
        }
    }

    public static void fails(String[] files) {
        throw new IllegalStateException("contract: thrown from the single instance method");
    }
}
