package contract;

// Recurses as deep as its argument says, then prints the depth reached. Its
// extra arguments make each frame larger, so that a modest depth needs a
// large stack.
public final class Recurse {
    static long down(long n, long a, long b, long c) {
        return n == 0 ? 0 : 1 + down(n - 1, a + n, b ^ n, c - a);
    }

    public static void main(String[] args) {
        System.out.println("depth " + down(Long.parseLong(args[0]), 0, 0, 0));
    }
}
