// The page: reads its options from the address, starts the show (zyn.js and
// zyn.wasm) with the same command line the desktop takes, and keeps what the
// run gives on the page object, window.zyn:
//   state    "loading", "running", "ended" or "refused" (a bad option: one
//            line on the page, and nothing starts)
//   status   the exit status; lines / errors: what it printed
//   report   ?report: the run's figures (also on the console)
//   shot     ?shot=MS: the frame's PNG (also shown on the page)
//
// The program: zyn-mt.js (texture workers on wasm threads) where the page is
// cross-origin isolated, zyn.js (one thread) elsewhere.
//
// Options: ?bmark (benchmark mode), ?start=MS (begin MS into the show),
// ?shot=MS (draw the frame at MS and stop), ?report. Numbers are checked by
// the show's own command line, as on the desktop.
(() => {
  const page = (window.zyn = { state: "loading", lines: [], errors: [], status: null, report: null, shot: null });
  const line = document.getElementById("line");
  const say = (text) => { line.textContent = text; };

  // The address's options as the desktop's command line.
  function commandLine(search) {
    const args = [];
    const taken = new Set();
    for (const [key, value] of new URLSearchParams(search)) {
      if (taken.has(key)) return { error: `zyn: ?${key} is given twice` };
      taken.add(key);
      switch (key) {
        case "bmark":
        case "report":
          if (value !== "") return { error: `zyn: ?${key} takes no value` };
          break;
        case "start":
        case "shot":
          break;
        default:
          return { error: `zyn: the page takes ?bmark, ?start=MS, ?shot=MS and ?report, not ?${key}` };
      }
    }
    const params = new URLSearchParams(search);
    if (params.has("bmark")) args.push("-bmark"); // the first word, as the design reads it
    args.push("--gl", "es");
    if (params.has("start")) args.push("--start", params.get("start"));
    if (params.has("shot")) args.push("--shot", params.get("shot"), "/shot.png");
    if (params.has("report")) args.push("--report", "/report.json");
    return { args, shot: params.has("shot"), report: params.has("report") };
  }

  const wanted = commandLine(location.search);
  if (wanted.error) {
    page.state = "refused";
    page.errors.push(wanted.error);
    say(wanted.error);
    console.error(wanted.error);
    return;
  }
  page.args = wanted.args;
  page.crossOriginIsolated = !!window.crossOriginIsolated;

  function finish(module, status) {
    if (page.state === "ended") return;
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
    // A failure's own line stays on the page.
    if (status !== 0 && page.errors.length) say(page.errors.find((e) => e.startsWith("zyn: ")) || page.errors[0]);
    page.state = "ended";
  }

  const script = document.createElement("script");
  // Threads share memory, which a browser allows a cross-origin isolated
  // page only; elsewhere the one-thread program, with the same bytes.
  page.program = window.crossOriginIsolated ? "zyn-mt.js" : "zyn.js";
  script.src = page.program;
  script.onload = () => {
    let module = null;
    createZyn({
      canvas: document.getElementById("canvas"),
      print: (text) => { page.lines.push(text); console.log(text); },
      printErr: (text) => { page.errors.push(text); console.error(text); },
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
    }).then((m) => {
      module = m;
      say("");
      page.state = "running";
      try {
        m.callMain(wanted.args);
      } catch (e) {
        if (!(e && e.name === "ExitStatus")) { page.errors.push(String(e)); page.state = "ended"; say(String(e)); }
      }
    }, (e) => { page.errors.push(String(e)); page.state = "ended"; say("zyn: " + e); });
  };
  document.body.appendChild(script);
})();
