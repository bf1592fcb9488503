/* The web platform's answer to the configuration the library's Unix build
 * works out by probing the machine: what Emscripten's C library has. Nothing
 * of X, the Linux console, the sound-card interfaces or threads: a page
 * served by any static host gets no shared memory, so the program runs on the
 * browser's one main thread and the drivers take their turns with it. */
#define ALLEGRO_COLOR8
#define ALLEGRO_COLOR16
#define ALLEGRO_COLOR24
#define ALLEGRO_COLOR32

#define ALLEGRO_HAVE_DIRENT_H 1
#define ALLEGRO_HAVE_INTTYPES_H 1
#define ALLEGRO_HAVE_STDINT_H 1
#define ALLEGRO_HAVE_SYS_STAT_H 1
#define ALLEGRO_HAVE_SYS_TIME_H 1
#define ALLEGRO_HAVE_SYS_UTSNAME_H 1

#define ALLEGRO_HAVE_MEMCMP 1
#define ALLEGRO_HAVE_MKSTEMP 1

/* WebAssembly is little-endian everywhere. */
#define ALLEGRO_LITTLE_ENDIAN

#define ALLEGRO_NO_ASM

/* As the library's Unix configuration says it. */
#define RETSIGTYPE void
