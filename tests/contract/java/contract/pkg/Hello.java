package contract.pkg;

public class Hello {
    public static void main(String[] args) {
        System.out.println("hello from " + Hello.class.getName());
    }
}
