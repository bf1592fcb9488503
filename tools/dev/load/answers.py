#!/usr/bin/env python3
"""Plays the answer key many times, each game on a private X server, and says how
each game ended: its exit status, its stderr, and whether the game vanished or
its window went black in the seconds after the answer. Run it on a loaded
machine to see whether load ends games that should go on.

    tools/dev/load/answers.py GAME MEDIA_DIR TRIES [--no-sound]

GAME is the program (build/kelm), MEDIA_DIR the folder holding kelmdata.dat
(build/media). Each game's sound goes to a WAV file, with the music on the
library's software synth, unless --no-sound. A try fails when the game vanished
or went black after the answer, did not end with 0 on Esc, or said anything on
stderr but ALSA's own notes. The exit status is 1 when a try failed."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def xvfb(folder):
    read, write = os.pipe()
    server = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-noreset', '-screen', '0', '1024x768x24',
                               '-nolisten', 'tcp'], pass_fds=(write,),
                              stderr=open(os.path.join(folder, 'xvfb.log'), 'w'))
    os.close(write)
    number = b''
    while not number.endswith(b'\n'):
        c = os.read(read, 1)
        if not c:
            break
        number += c
    os.close(read)
    return server, ':' + number.decode().strip()


def xdo(display, *args):
    try:
        return subprocess.run(['xdotool', *args], env=dict(os.environ, DISPLAY=display), capture_output=True,
                              text=True, timeout=60).stdout
    except subprocess.TimeoutExpired:
        return ''


def press(display, key):
    xdo(display, 'keydown', key)
    time.sleep(0.25)
    xdo(display, 'keyup', key)


def brightness(display, window):
    """The window's mean brightness, sampled; -1 when it cannot be read."""
    try:
        ppm = subprocess.run(['import', '-window', window, '-depth', '8', 'ppm:-'],
                             env=dict(os.environ, DISPLAY=display), capture_output=True, timeout=20).stdout
    except subprocess.TimeoutExpired:
        return -1
    parts = ppm.split(b'\n', 3)
    if len(parts) < 4 or not parts[3]:
        return -1
    samples = parts[3][::97]
    return sum(samples) / len(samples)


def one_try(game, media, sound):
    folder = tempfile.mkdtemp(prefix='kelm-load-')
    try:
        os.symlink(os.path.abspath(media), os.path.join(folder, 'media'))
        server, display = xvfb(folder)
        env = dict(os.environ, DISPLAY=display)
        if sound:
            with open(os.path.join(folder, 'asound.conf'), 'w') as f:
                f.write('pcm.!default { type plug slave { pcm { type file; slave.pcm { type null }; '
                        'file "%s/capture.wav"; format "wav" }; format S16_LE } }\n' % folder)
            with open(os.path.join(folder, 'allegro.cfg'), 'w') as f:
                f.write('[sound]\ndigi_card = ALSA\nmidi_card = DIGI\nalsa_fragsize = 441\n')
            env.update(ALSA_CONFIG_PATH=folder + '/asound.conf', ALLEGRO=folder)
        log = open(os.path.join(folder, 'game.log'), 'w')
        g = subprocess.Popen([os.path.abspath(game)], cwd=folder, env=env, stdout=log, stderr=log)
        notes = []
        windows = xdo(display, 'search', '--sync', '--onlyvisible', '--name', '^kelm$').split()
        if not windows:
            notes.append('no window')
        else:
            window = windows[0]
            xdo(display, 'windowfocus', '--sync', window)
            time.sleep(0.5)
            press(display, '4')
            dark, start = 0, time.time()
            while time.time() - start < 4 and g.poll() is None:
                if 0 <= brightness(display, window) < 8:
                    dark += 1
                time.sleep(0.2)
            if g.poll() is not None:
                notes.append('vanished after the answer')
            elif dark:
                notes.append('black %d times after the answer' % dark)
            start = time.time()
            while g.poll() is None and time.time() - start < 60:
                press(display, 'Escape')
                time.sleep(0.2)
        try:
            status = g.wait(timeout=30)
        except subprocess.TimeoutExpired:
            g.kill()
            g.wait()
            status = 'hung'
        server.terminate()
        server.wait()
        log.close()
        said = [line for line in open(os.path.join(folder, 'game.log')).read().splitlines()
                if not line.startswith('ALSA lib')]
        return status, notes, said
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    game, media, tries = sys.argv[1], sys.argv[2], int(sys.argv[3])
    sound = '--no-sound' not in sys.argv[4:]
    failures = 0
    for t in range(tries):
        status, notes, said = one_try(game, media, sound)
        failed = bool(notes) or status != 0 or bool(said)
        failures += failed
        print('try %d: status %s%s%s' % (t + 1, status, ''.join('; ' + n for n in notes),
                                         ''.join('; said: ' + line for line in said)), flush=True)
    print('tries %d, failures %d' % (tries, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
