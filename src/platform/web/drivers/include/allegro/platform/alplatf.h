/* The web platform's answer to the header the library's own build generates:
 * which platform this is. Emscripten gives a Unix-like C library (POSIX files
 * on its in-memory file system, time, locale), so the library's Unix flavour
 * fits; its X, console, sound-card and thread code is left out of the build,
 * and the drivers are our own (web_*.c). No assembler: WebAssembly. */
#define ALLEGRO_UNIX

#define ALLEGRO_NO_ASM
#define ALLEGRO_USE_C
