// The sound driver's AudioWorklet processor (served beside the page as
// kelm-mixer.js, loaded by web_library.js's web_audio_open): it plays the
// mixer's blocks on the audio thread from a queue of a few, 128 frames at a
// time, and hands each spent block back to the page's thread, where the mixer
// fills it and posts it again. It cannot call the mixer itself: its thread
// could read the program's memory only as shared memory, which a page gets
// only from a server sending special headers. An empty queue plays silence.
//
// processorOptions: frames (a block's length), ahead (how many blocks queue).
registerProcessor('kelm-mixer', class extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const frames = options.processorOptions.frames;
    const ahead = options.processorOptions.ahead;
    this.frames = frames;
    this.queue = [];
    this.at = 0;
    this.starved = 0;
    this.port.onmessage = (event) => { this.queue.push(event.data); };
    for (let i = 0; i < ahead; i++)
      this.port.postMessage([new Float32Array(frames), new Float32Array(frames)]);
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const n = out[0].length;
    let done = 0;
    while (done < n) {
      const playing = this.queue[0];
      if (!playing) {
        this.starved++;
        break;
      }
      const take = Math.min(n - done, this.frames - this.at);
      out[0].set(playing[0].subarray(this.at, this.at + take), done);
      out[1].set(playing[1].subarray(this.at, this.at + take), done);
      done += take;
      this.at += take;
      if (this.at === this.frames) {
        this.queue.shift();
        this.at = 0;
        this.port.postMessage(playing, [playing[0].buffer, playing[1].buffer]);
      }
    }
    return true;
  }
});
