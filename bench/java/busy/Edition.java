package busy;

// Which build of the jar is running. The bench builds a second jar with this
// text changed, to see whether a cache made from the first one still serves
// the first one's classes.
final class Edition {
    static final String NAME = "edition 1";

    private Edition() {}
}
