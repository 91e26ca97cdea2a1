package contract;

// Prints the argument count, then each argument as its code points in hex, so
// that the test compares the decoded text exactly whatever the output encoding.
public class ShowArguments {
    public static void main(String[] args) {
        System.out.println("count " + args.length);
        for (String argument : args) {
            StringBuilder line = new StringBuilder("arg");
            argument.codePoints().forEach(c -> line.append(' ').append(Integer.toHexString(c)));
            System.out.println(line);
        }
    }
}
