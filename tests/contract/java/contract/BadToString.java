package contract;

// main throws an exception whose toString() throws in turn.
public class BadToString {
    static class Odd extends RuntimeException {
        @Override
        public String toString() {
            throw new UnsupportedOperationException("contract: no text");
        }
    }

    public static void main(String[] args) {
        throw new Odd();
    }
}
