/* Another program's try at the play/pause key, as a browser or another player makes it: prints
   "libre" and exits 0 when it could take it (and gives it back at once), "prise" and exits 1
   when some program holds it. Windows only. */
#include <stdio.h>
#include <windows.h>

int main(void) {
    if (!RegisterHotKey(NULL, 1, MOD_NOREPEAT, VK_MEDIA_PLAY_PAUSE)) {
        puts("prise");
        return 1;
    }
    UnregisterHotKey(NULL, 1);
    puts("libre");
    return 0;
}
