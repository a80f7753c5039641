// The show's sound in the page: plays the 16-bit stereo frames the show sends
// (src/platform/audio/audio_web.cpp), in order, from the moment it is told to
// play. A queue that runs dry plays silence and counts the frames it missed.
// It says when it began (the context time of its first frame), and now and
// then how many frames it has played and missed: the show's sound is heard
// at the context's output time since then, less the frames it missed (a
// queue that ran dry plays on from where it stopped, so the song waits).
// Those reports come every reportFrames and at each start and end of a dry
// run, so the count of missed frames is always nearly up to date.
//
// A tap for the tests: {tap: N} keeps the first N frames it plays and sends
// them back once it has them.
const reportFrames = 4096; // 93 ms at 44100 Hz

class ZynSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0; // frames of queue[0] already played
    this.playing = false;
    this.stopped = false;
    this.begun = false;
    this.missed = 0;
    this.played = 0;
    this.dry = false;
    this.sinceReport = 0;
    this.tap = null;
    this.tapped = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.frames) this.queue.push(m.frames);
      if (m.play) this.playing = true;
      if (m.stop) this.stopped = true;
      if (m.tap) { this.tap = new Int16Array(2 * m.tap); this.tapped = 0; }
    };
  }

  process(inputs, outputs) {
    if (this.stopped) return false;
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    if (!this.playing) return true;
    if (!this.begun) {
      this.begun = true;
      this.port.postMessage({ started: currentTime });
    }
    const missedBefore = this.missed;
    for (let i = 0; i < left.length; ++i) {
      while (this.queue.length && this.offset * 2 >= this.queue[0].length) {
        this.queue.shift();
        this.offset = 0;
      }
      if (!this.queue.length) {
        left[i] = right[i] = 0;
        ++this.missed;
        continue;
      }
      ++this.played;
      const chunk = this.queue[0];
      const l = chunk[2 * this.offset], r = chunk[2 * this.offset + 1];
      ++this.offset;
      left[i] = l / 32768;
      right[i] = r / 32768;
      if (this.tap && this.tapped < this.tap.length / 2) {
        this.tap[2 * this.tapped] = l;
        this.tap[2 * this.tapped + 1] = r;
        if (++this.tapped === this.tap.length / 2) {
          this.port.postMessage({ tap: true, frames: this.tap, missed: this.missed }, [this.tap.buffer]);
          this.tap = null;
        }
      }
    }
    // A report after this quantum: at, the context time just after it.
    const dry = this.missed > missedBefore;
    this.sinceReport += left.length;
    if (dry !== this.dry || this.sinceReport >= reportFrames) {
      this.dry = dry;
      this.sinceReport = 0;
      this.port.postMessage({ played: this.played, missed: this.missed, at: currentTime + left.length / sampleRate });
    }
    return true;
  }
}
registerProcessor("zyn-sound", ZynSound);
