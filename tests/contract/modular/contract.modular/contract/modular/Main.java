package contract.modular;

// Says which module its class belongs to, as under java -m, and which class
// path the VM was given.
public class Main {
    public static void main(String[] args) {
        System.out.println("module " + Main.class.getModule().getName());
        System.out.println("class path " + System.getProperty("java.class.path"));
    }
}
