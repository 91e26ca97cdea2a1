package contract;

import java.lang.reflect.Field;

// Ends the VM with a fatal error: a write through Unsafe to address 0.
public final class Crash {
    public static void main(String[] args) throws Exception {
        Field field = sun.misc.Unsafe.class.getDeclaredField("theUnsafe");
        field.setAccessible(true);
        sun.misc.Unsafe unsafe = (sun.misc.Unsafe) field.get(null);
        System.out.println("crashing");
        System.out.flush();
        unsafe.putAddress(0, 42);
    }
}
