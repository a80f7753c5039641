// The page: reads its options from the address, starts the show (zyn.js and
// zyn.wasm) with the same command line the desktop takes, and keeps what the
// run gives on the page object, window.zyn:
//   state    "loading", "running", "ended" or "refused" (a bad option: one
//            line on the page, status 2, and nothing starts)
//   status   the exit status; lines / errors: what it printed
//   report   ?report: the run's figures (also on the console)
//   shot     ?shot=MS: the frame's PNG (also shown on the page)
//
// The program: zyn-mt.js (texture workers on wasm threads) where the page is
// cross-origin isolated, zyn.js (one thread) elsewhere.
//
// Options: ?bmark (benchmark mode), ?start=MS (begin MS into the show),
// ?shot=MS (draw the frame at MS and stop), ?size=WxH or native (the frame's
// size), ?report. Each is checked here, before the program is downloaded,
// and named as the page names it; the show's own command line checks them
// again.
//
// The frame: the show draws at the canvas's size in device pixels (CSS
// pixels times devicePixelRatio: sharp on a screen of ratio 2), and follows
// it when the window is resized or goes fullscreen (--size native, the
// page's default); ?size=800x600 is the show's own frame of the desktop's
// default, scaled to the window. A benchmark always draws 800 x 600 (scores
// compare), and a shot is 800 x 600 unless ?size= asks (native: the
// canvas's device pixels now).
//
// Whatever stops the page is one line of its own: opened as a file, an
// insecure address, a download that fails, a WebGL context the browser takes
// away. The end (and Escape) says so, with a way to play again.
(() => {
  const page = (window.zyn = { state: "loading", lines: [], errors: [], status: null, report: null, shot: null });
  const line = document.getElementById("line");
  const say = (text) => { line.textContent = text; };
  const showLength = 165600; // ms; a demo time is 0 ... showLength - 1
  const frameMin = [800, 600], frameSideMax = 8192; // the frames --size takes

  // A failure before or outside the run: its line, and the run is over.
  function stop(text, state = "ended", status = 1) {
    if (page.state === "ended" || page.state === "refused") return;
    page.errors.push(text);
    console.error(text);
    say(text);
    page.status = status;
    page.state = state;
  }

  // The address's options as the desktop's command line, or what is wrong
  // with them in the page's own words.
  function commandLine(search) {
    const taken = new Set();
    const params = new URLSearchParams(search);
    for (const [key, value] of params) {
      if (taken.has(key)) return { error: `zyn: ?${key} is given twice` };
      taken.add(key);
      switch (key) {
        case "bmark":
        case "report":
          if (value !== "") return { error: `zyn: ?${key} takes no value (not ?${key}=${value})` };
          break;
        case "start":
        case "shot":
          if (!/^[0-9]{1,6}$/.test(value) || Number(value) >= showLength)
            return { error: `zyn: ?${key}= takes a demo time in ms, 0 ... ${showLength - 1}, not "${value}"` };
          break;
        case "size": {
          if (value === "native") break;
          const m = /^([1-9][0-9]{0,4})x([1-9][0-9]{0,4})$/.exec(value);
          if (!m) return { error: `zyn: ?size= takes WIDTHxHEIGHT in pixels (1600x1200, 3840x2160, ...) or native, not "${value}"` };
          const [w, h] = [Number(m[1]), Number(m[2])];
          if (w < frameMin[0] || h < frameMin[1] || w > frameSideMax || h > frameSideMax)
            return { error: `zyn: ?size=${value} is outside ${frameMin.join("x")} ... ${frameSideMax}x${frameSideMax} (smaller leaves no room for the show's 512 x 512 pass; larger, many browsers make no frame)` };
          break;
        }
        default:
          return { error: `zyn: the page takes ?bmark, ?start=MS, ?shot=MS, ?size=WxH (or native) and ?report, not ?${key}` };
      }
    }
    if (params.has("start") && params.has("shot") && Number(params.get("start")) > Number(params.get("shot")))
      return { error: "zyn: ?shot= lies before ?start=" };
    if (params.has("bmark") && params.has("size"))
      return { error: "zyn: ?bmark does not take ?size=: scores compare machines only when each draws the same 800 x 600 frame" };
    const args = [];
    if (params.has("bmark")) args.push("-bmark"); // the first word, as the design reads it
    args.push("--gl", "es");
    const size = params.get("size");
    if (params.has("shot")) {
      if (size) args.push("--size", size === "native" ? canvasFrame() : size);
    } else if (!params.has("bmark")) {
      args.push("--size", size || "native");
    }
    if (params.has("start")) args.push("--start", params.get("start"));
    if (params.has("shot")) args.push("--shot", params.get("shot"), "/shot.png");
    if (params.has("report")) args.push("--report", "/report.json");
    return { args, shot: params.has("shot"), report: params.has("report") };
  }

  // The frame --size native gives the canvas now (display_web.cpp follows
  // it for the show itself): its device pixels, at most 8192 a side, or the
  // show's 800 x 600 where the 4:3 picture in it would be smaller.
  function canvasFrame() {
    const canvas = document.getElementById("canvas");
    const ratio = window.devicePixelRatio || 1;
    const w = Math.min(frameSideMax, Math.max(1, Math.round(canvas.clientWidth * ratio)));
    const h = Math.min(frameSideMax, Math.max(1, Math.round(canvas.clientHeight * ratio)));
    const pictureHeight = w * 3 <= h * 4 ? Math.floor((w * 3) / 4) : h;
    return pictureHeight < frameMin[1] ? frameMin.join("x") : `${w}x${h}`;
  }

  // Where the page cannot run, before anything is downloaded.
  if (location.protocol === "file:") {
    stop("zyn: this page must be served by a web server, not opened as a file: run ./play --web, or serve its folder with any web server");
    return;
  }
  const wanted = commandLine(location.search);
  if (wanted.error) {
    stop(wanted.error, "refused", 2);
    return;
  }
  if (!window.isSecureContext) {
    stop(`zyn: this page needs https:// (or http://localhost): a browser plays a page's sound only on a secure address, and ${location.origin} is not one`);
    return;
  }
  page.args = wanted.args;
  page.crossOriginIsolated = !!window.crossOriginIsolated;

  // The end: a notice and a way to play again (the page loads anew).
  function offerAgain(text) {
    say(text);
    const again = (e) => {
      if (e.type === "keydown" && (e.key === "Escape" || e.key === "f" || e.key === "F")) return;
      removeEventListener("click", again);
      removeEventListener("keydown", again);
      location.reload();
    };
    // After this event's own turn, so the Escape that ended the show is not taken.
    setTimeout(() => { addEventListener("click", again); addEventListener("keydown", again); }, 0);
  }

  function finish(module, status) {
    if (page.state === "ended" || page.state === "refused") return;
    page.status = status;
    if (wanted.report && status !== 2) {
      try {
        const text = new TextDecoder().decode(module.FS.readFile("/report.json"));
        page.report = JSON.parse(text);
        console.log(text.trim());
      } catch (e) { page.errors.push("zyn: no report: " + e.message); }
    }
    if (wanted.shot && status === 0) {
      try {
        page.shot = module.FS.readFile("/shot.png");
        const img = document.getElementById("shot");
        img.src = URL.createObjectURL(new Blob([page.shot], { type: "image/png" }));
        img.style.display = "block";
        document.getElementById("canvas").style.display = "none";
      } catch (e) { page.errors.push("zyn: no shot: " + e.message); }
    }
    if (page.contextLost) {
      say(page.contextLost);
    } else if (status !== 0) {
      // A failure's own line stays on the page.
      say(page.errors.find((e) => e.startsWith("zyn: ")) || page.errors[0] || `zyn: the show stopped (status ${status})`);
    } else if (!wanted.shot) {
      offerAgain("The show has ended. Click or press a key to play it again.");
    }
    // The show's own command line refused an option (status 2): nothing ran.
    page.state = status === 2 ? "refused" : "ended";
  }

  // A download that fails (the server stopped, a file missing) is one line.
  const downloadFailed = (what) =>
    stop(`zyn: ${what} could not be downloaded from ${location.host}: is the server still running? Reload the page to try again`);

  // The browser may take the WebGL context away (a graphics reset, too many
  // contexts): the show ends with a line (the display's pump takes it as a
  // close request).
  const canvas = document.getElementById("canvas");
  canvas.addEventListener("webglcontextlost", (e) => {
    e.preventDefault();
    page.contextLost = "zyn: the browser took the page's WebGL context away (its graphics were reset); reload the page to play again";
    page.errors.push(page.contextLost);
    console.error(page.contextLost);
    say(page.contextLost);
    const events = window.zynModule && window.zynModule.zynPage && window.zynModule.zynPage.events;
    if (events) events.push(2);
  });

  const script = document.createElement("script");
  // Threads share memory, which a browser allows a cross-origin isolated
  // page only; elsewhere the one-thread program, with the same bytes.
  page.program = window.crossOriginIsolated ? "zyn-mt.js" : "zyn.js";
  // The threaded program is downloaded once, as a Blob, which every worker
  // then runs (each would fetch zyn-mt.js by its address otherwise); its
  // other files are found beside the page.
  let programBlob = null;
  script.onerror = () => downloadFailed(page.program);
  script.onload = () => {
    let module = null;
    const options = {
      canvas,
      locateFile: (file) => new URL(file, location.href).href,
      print: (text) => { page.lines.push(text); console.log(text); },
      printErr: (text) => { page.errors.push(text); console.error(text); },
      // emscripten's own words for a program that did not arrive.
      onAbort: (what) => {
        if (page.state === "loading" && /fetch|wasm/i.test(String(what))) downloadFailed(page.program.replace(".js", ".wasm"));
        else if (page.state !== "ended") stop("zyn: the program stopped: " + String(what).replace(/^Aborted\((.*)\)[\s\S]*$/, "$1"));
      },
      askForClick: (go) => {
        say("click to start");
        const start = () => { say(""); removeEventListener("keydown", start); removeEventListener("click", start); go(); };
        addEventListener("click", start);
        addEventListener("keydown", start);
      },
      onSoundReady: (sound) => {
        page.sound = sound;
        if (window.zynTap) {
          sound.onTap = (m) => { page.tap = { frames: m.frames, missed: m.missed }; };
          sound.node.port.postMessage({ tap: window.zynTap });
        }
      },
      onExit: (status) => finish(module, status),
    };
    if (programBlob) options.mainScriptUrlOrBlob = programBlob;
    window.zynModule = options; // emscripten fills it in as the Module
    createZyn(options).then((m) => {
      module = m;
      if (page.state !== "loading") return;
      say("");
      page.state = "running";
      try {
        m.callMain(wanted.args);
      } catch (e) {
        if (!(e && e.name === "ExitStatus")) stop("zyn: the program stopped: " + String(e));
      }
    }, (e) => {
      if (page.state === "loading") downloadFailed(page.program.replace(".js", ".wasm"));
      page.errors.push(String(e));
    });
  };
  if (page.program === "zyn-mt.js") {
    fetch(page.program).then((r) => (r.ok ? r.blob() : Promise.reject(r.status))).then((blob) => {
      programBlob = new Blob([blob], { type: "text/javascript" });
      script.src = URL.createObjectURL(programBlob);
      document.body.appendChild(script);
    }, () => downloadFailed(page.program));
  } else {
    script.src = page.program;
    document.body.appendChild(script);
  }
})();
