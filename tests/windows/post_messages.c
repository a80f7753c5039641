/* Posts window messages to the zyn window, as the system would send them
   when the user drags the window or presses Alt, for tests/windows/wine.sh.
   Each argument is one step, in order:
     wait:MS        sleep MS milliseconds
     move           WM_SYSCOMMAND SC_MOVE (the keyboard move: the next arrow
                    key starts the system's move loop, Return ends it)
     keymenu        WM_SYSCOMMAND SC_KEYMENU (Alt or F10)
     screensave     WM_SYSCOMMAND SC_SCREENSAVE
     monitorpower   WM_SYSCOMMAND SC_MONITORPOWER (off)
     left, return   WM_KEYDOWN and WM_KEYUP of that key
     close          WM_CLOSE
     client         prints the client area's size (GetClientRect), WxH
   It first waits up to two minutes for a top-level window of class "zyn",
   and prints each step with its time since then, in milliseconds. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static void key(HWND window, WPARAM vk) {
    UINT scan = MapVirtualKeyA((UINT)vk, 0);
    PostMessageA(window, WM_KEYDOWN, vk, 1 | (LPARAM)scan << 16);
    PostMessageA(window, WM_KEYUP, vk, 1 | (LPARAM)scan << 16 | (LPARAM)3 << 30);
}

int main(int argc, char** argv) {
    HWND window = NULL;
    for (int i = 0; i < 1200 && !window; ++i) {
        window = FindWindowA("zyn", NULL);
        if (!window)
            Sleep(100);
    }
    if (!window) {
        printf("no zyn window\n");
        return 1;
    }
    DWORD start = GetTickCount();
    for (int i = 1; i < argc; ++i) {
        const char* step = argv[i];
        if (!strncmp(step, "wait:", 5))
            Sleep((DWORD)atoi(step + 5));
        else if (!strcmp(step, "move"))
            PostMessageA(window, WM_SYSCOMMAND, SC_MOVE, 0);
        else if (!strcmp(step, "keymenu"))
            PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        else if (!strcmp(step, "screensave"))
            PostMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        else if (!strcmp(step, "monitorpower"))
            PostMessageA(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
        else if (!strcmp(step, "left"))
            key(window, VK_LEFT);
        else if (!strcmp(step, "return"))
            key(window, VK_RETURN);
        else if (!strcmp(step, "close"))
            PostMessageA(window, WM_CLOSE, 0, 0);
        else if (!strcmp(step, "client")) {
            RECT r;
            GetClientRect(window, &r);
            printf("%lu client %ldx%ld\n", (unsigned long)(GetTickCount() - start), (long)(r.right - r.left),
                   (long)(r.bottom - r.top));
            fflush(stdout);
            continue;
        }
        else {
            printf("unknown step %s\n", step);
            return 2;
        }
        printf("%lu %s\n", (unsigned long)(GetTickCount() - start), step);
        fflush(stdout);
    }
    return 0;
}
