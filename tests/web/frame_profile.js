// Laid on the page by run_page.mjs --profile before the page's own scripts:
// where the main thread's time of each frame goes. Every method of WebGL 2's
// context is wrapped to count its calls and time them (performance.now, 5 us
// on a cross-origin isolated page, jittered, so the sums are fair over many
// calls), bufferData / bufferSubData also count their bytes, and
// requestAnimationFrame is wrapped to take the frame's boundary and the time
// the page waited for it. A frame runs from one animation frame's callback to
// the next: the show's frame (its wasm and its WebGL calls), then the wait,
// in which the browser's renderer composites and the GPU process draws.
//
// window.zynProfile.frames: one row a frame, [start (ms since the page's time
// origin), wall ms, ms in WebGL calls, ms waited, calls, buffer uploads, bytes
// uploaded, ms in the calls that wait for the GPU process (a query's answer:
// getParameter, getError, readPixels, ...)]; the wasm's own time is
// wall - calls - wait.
(() => {
  const now = performance.now.bind(performance);
  const profile = (window.zynProfile = { timeOrigin: performance.timeOrigin, frames: [], byName: {} });
  let glMs = 0, calls = 0, uploads = 0, bytes = 0, syncMs = 0;
  // The calls that return what the GPU process knows, so wait for it.
  const answered = new Set(["getParameter", "getError", "readPixels", "finish", "isEnabled", "getBufferSubData",
    "checkFramebufferStatus", "getProgramParameter", "getShaderParameter", "getUniformLocation", "getActiveUniform",
    "getAttribLocation", "getShaderInfoLog", "getProgramInfoLog", "getFramebufferAttachmentParameter",
    "getTexParameter", "getVertexAttrib", "getUniform", "clientWaitSync", "getSyncParameter", "getQueryParameter"]);
  let frameStart = -1, waitMs = 0;
  const uploadBytes = (args) => {
    // WebGL 2's (target, view, usage | offset, srcOffset, length) forms, as
    // emscripten calls them; or (target, size, usage) / (target, offset, data).
    if (args.length >= 5 && typeof args[4] === "number") return args[4];
    const data = typeof args[1] === "number" ? args[2] : args[1];
    return data && typeof data === "object" && "byteLength" in data ? data.byteLength : 0;
  };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== "function" || name === "constructor") continue;
    const call = d.value;
    const upload = name === "bufferData" || name === "bufferSubData";
    const waits = answered.has(name);
    const counts = (profile.byName[name] = [0, 0]); // calls, ms
    proto[name] = function (...args) {
      const t0 = now();
      try {
        return call.apply(this, args);
      } finally {
        const dt = now() - t0;
        glMs += dt;
        calls += 1;
        counts[0] += 1;
        counts[1] += dt;
        if (waits) syncMs += dt;
        if (upload) {
          uploads += 1;
          bytes += uploadBytes(args);
        }
      }
    };
  }
  const requestFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    const asked = now();
    return requestFrame((time) => {
      const t = now();
      waitMs += t - asked;
      if (frameStart >= 0)
        profile.frames.push([frameStart, t - frameStart, glMs, waitMs, calls, uploads, bytes, syncMs]);
      frameStart = t;
      glMs = 0; calls = 0; uploads = 0; bytes = 0; waitMs = 0; syncMs = 0;
      callback(time);
    });
  };
})();
