package contract;

// main returns while a non-daemon thread still has work to do; the thread's
// output appears only if ending the VM waits for it.
public class LateThread {
    public static void main(String[] args) {
        Thread late = new Thread(() -> {
            try {
                Thread.sleep(500);
            } catch (InterruptedException e) {
                return;
            }
            System.out.println("late thread done");
        });
        late.setDaemon(false);
        late.start();
        System.out.println("main returned");
    }
}
