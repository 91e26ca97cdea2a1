package contract;

// Has a main, but not the one a launcher may call.
public class NoMain {
    public static void main() {
        System.out.println("wrong main called");
    }
}
