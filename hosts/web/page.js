// The device's screen in a canvas. One WebSocket carries everything: pen and
// key input go out as lines of text (one message a batch, in order), the
// changed rectangle of the screen comes back as a QOI image, with how many
// of this page's batches the picture shows handled, and the clipboard goes
// both ways. The host's side is described in web_host.h.
"use strict";
(function () {
  const kWidth = 240, kHeight = 320;
  const kMaxLines = 512;      // lines a message may carry
  const kWholeFill = 0.85;    // a whole scale that fills this much of the room is taken
  const kRetryLost = 1000;    // ms before connecting again after a lost connection
  const kRetryEnded = 2000;   // ... and after the program ended
  const kPasteWait = 300;     // ms a Ctrl+V waits for the browser's paste event
  const kMaxClipboard = 100000;  // UTF-16 units of the browser's clipboard reported
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const app = document.getElementById("app");
  const bar = document.getElementById("bar");
  const status = document.getElementById("status");
  const keyboard = document.getElementById("keyboard");
  const notice = document.getElementById("notice");
  const keys = document.getElementById("keys");

  // Fitting: the larger of the screen beside the bar and the screen under
  // it; whole device pixels per screen pixel when a whole scale fills the
  // room well (crisp), else the room's own scale, smoothed.
  function Room(layout) {
    app.className = layout;
    const style = getComputedStyle(app);
    const pad = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const gap = parseFloat(style.columnGap || style.gap) || 0;
    const box = bar.getBoundingClientRect();
    const w = window.innerWidth - pad - (layout === "side" ? box.width + gap : 0);
    const h = window.innerHeight - pad - (layout === "top" ? box.height + gap : 0);
    return Math.max(0, Math.min(w / kWidth, h / kHeight));
  }
  function Fit() {
    const ratio = window.devicePixelRatio || 1;
    const top = Room("top"), side = Room("side");
    const layout = side > top ? "side" : "top";
    app.className = layout;
    const room = Math.max(top, side) * ratio;  // device pixels per screen pixel
    const whole = Math.floor(room);
    const crisp = whole >= 1 && whole / room >= kWholeFill;
    const scale = crisp ? whole : Math.max(Math.floor(room * kWidth) / kWidth, 1 / ratio / 4);
    canvas.style.width = (kWidth * scale / ratio) + "px";
    canvas.style.height = (kHeight * scale / ratio) + "px";
    canvas.classList.toggle("crisp", crisp);
    window.wordmereScale = scale;
    window.wordmereCrisp = crisp;
    WatchRatio(ratio);
  }
  // Browser zoom changes devicePixelRatio, sometimes without a resize.
  let ratioQuery = null;
  function WatchRatio(ratio) {
    if (ratioQuery) ratioQuery.removeEventListener("change", Fit);
    ratioQuery = window.matchMedia(`(resolution: ${ratio}dppx)`);
    ratioQuery.addEventListener("change", Fit);
  }
  window.addEventListener("resize", Fit);
  Fit();

  // The connection and what the page says of it.
  let socket = null;
  let connection = "connecting";  // connected | ended | lost
  let batches = 0;                // messages sent on this socket
  window.wordmereFrames = 0;
  window.wordmereConnection = connection;
  function Show(state) {
    connection = state;
    window.wordmereConnection = state;
    const live = state === "connected";
    status.textContent = live ? "connected" : state === "ended" ? "ended" : "connecting";
    document.body.classList.toggle("off", !live);
    notice.hidden = live || state === "connecting";
    if (state === "ended") {
      notice.textContent = "Wordmere has ended. Start it again and this page connects to it.";
    } else if (state === "lost") {
      notice.textContent = "The connection to Wordmere was lost. Connecting again\u2026";
    }
    ShowFocus();
  }
  function Connect() {
    const ws = new WebSocket(`ws://${location.host}/socket`);
    ws.binaryType = "arraybuffer";
    let ended = false;
    ws.addEventListener("open", () => {
      socket = ws;
      batches = 0;
      pending.length = 0;
      known = null;  // the program (perhaps a new one) has heard nothing yet
      Show("connected");
      if (document.hasFocus()) keys.focus();
    });
    ws.addEventListener("message", (message) => {
      if (typeof message.data !== "string") {
        Frame(message.data);
      } else if (message.data === "ended") {
        ended = true;
      } else if (message.data.startsWith("clipboard\n")) {
        ToBrowserClipboard(message.data.slice("clipboard\n".length));
      }
    });
    ws.addEventListener("close", () => {
      const opened = socket === ws;
      if (opened) socket = null;
      pending.length = 0;
      waiting.length = 0;
      // A page that fails to connect again keeps saying why it is off.
      if (ended) Show("ended");
      else if (opened) Show("lost");
      setTimeout(Connect, connection === "ended" ? kRetryEnded : kRetryLost);
    });
  }

  // Frames: drawn as they come. Each key's time from keydown to the first
  // draw of a frame that shows its input handled is kept for measuring.
  const waiting = [];  // {time, batch}: keys whose input is not yet shown
  window.wordmereKeyLatencies = [];
  function Frame(buffer) {
    const head = new DataView(buffer, 0, 12);
    const ack = head.getUint32(0, true);
    const x = head.getUint16(4, true), y = head.getUint16(6, true);
    const w = head.getUint16(8, true), h = head.getUint16(10, true);
    if (w > 0 && h > 0) {
      const pixels = DecodeQoi(new Uint8Array(buffer, 12), w, h);
      if (pixels) {
        context.putImageData(new ImageData(pixels, w, h), x, y);
        window.wordmereFrames += 1;
      }
    }
    const now = performance.now();
    while (waiting.length > 0 && waiting[0].batch !== null && waiting[0].batch <= ack) {
      const key = waiting.shift();
      if (w > 0 && h > 0) {
        const times = window.wordmereKeyLatencies;
        times.push(now - key.time);
        if (times.length > 2000) times.splice(0, times.length - 2000);
      }
    }
  }

  // A QOI image (its 14-byte head: "qoif", width and height big-endian,
  // channels, colour space; then chunks; an 8-byte end) into R G B A
  // bytes, or null when it is not a w x h image.
  function DecodeQoi(bytes, w, h) {
    if (bytes.length < 22 || bytes[0] !== 0x71 || bytes[1] !== 0x6f || bytes[2] !== 0x69 ||
        bytes[3] !== 0x66) return null;
    const head = new DataView(bytes.buffer, bytes.byteOffset, 14);
    if (head.getUint32(4) !== w || head.getUint32(8) !== h) return null;
    const out = new Uint8ClampedArray(w * h * 4);
    const pixels = new Uint32Array(out.buffer);  // little-endian: A B G R
    const index = new Uint32Array(64);
    const end = bytes.length - 8;
    let r = 0, g = 0, b = 0, a = 255, p = 14, o = 0;
    let px = 0xff000000;
    while (o < pixels.length && p < end) {
      const b1 = bytes[p++];
      if (b1 >= 0xc0 && b1 < 0xfe) {  // a run of the last pixel
        const n = (b1 & 0x3f) + 1;
        pixels.fill(px, o, o + n);
        o += n;
        continue;  // its colour is in the index already
      }
      if (b1 === 0xfe) {
        r = bytes[p++]; g = bytes[p++]; b = bytes[p++];
      } else if (b1 === 0xff) {
        r = bytes[p++]; g = bytes[p++]; b = bytes[p++]; a = bytes[p++];
      } else if (b1 < 0x40) {
        px = index[b1];
        r = px & 255; g = (px >>> 8) & 255; b = (px >>> 16) & 255; a = px >>> 24;
        pixels[o++] = px;
        continue;  // found by its hash: already there
      } else if (b1 < 0x80) {
        r = (r + ((b1 >> 4) & 3) - 2) & 255;
        g = (g + ((b1 >> 2) & 3) - 2) & 255;
        b = (b + (b1 & 3) - 2) & 255;
      } else {
        const b2 = bytes[p++];
        const dg = (b1 & 0x3f) - 32;
        r = (r + dg - 8 + (b2 >> 4)) & 255;
        g = (g + dg) & 255;
        b = (b + dg - 8 + (b2 & 15)) & 255;
      }
      px = ((a << 24) | (b << 16) | (g << 8) | r) >>> 0;
      index[(r * 3 + g * 5 + b * 7 + a * 11) % 64] = px;
      pixels[o++] = px;
    }
    if (o < pixels.length) pixels.fill(px, o);
    return out;
  }

  // Input: entries go out in order; a clipboard read in progress holds back
  // what comes after it.
  const pending = [];  // {line} | {clip: undefined (reading) | null | text}
  function Send(line) {
    if (connection !== "connected") return;
    const last = pending[pending.length - 1];
    if (line.startsWith("move ") && last && last.line && last.line.startsWith("move ")) {
      last.line = line;  // only the latest point of a drag matters
    } else {
      pending.push({ line });
    }
    Flush();
  }
  function Post(text) {
    socket.send(text);
    batches += 1;
    for (const key of waiting) if (key.batch === null) key.batch = batches;
  }
  function Flush() {
    if (!socket || socket.readyState !== WebSocket.OPEN) return;
    while (pending.length > 0) {
      const first = pending[0];
      if (!first.line) {
        if (first.clip === undefined) return;  // still reading
        pending.shift();
        if (first.clip !== null) Post("clipboard\n" + first.clip);
        continue;
      }
      let n = 0;
      while (n < pending.length && n < kMaxLines && pending[n].line) ++n;
      Post(pending.splice(0, n).map((e) => e.line).join("\n"));
    }
  }
  window.wordmereInputIdle = () =>
    pending.length === 0 && (!socket || socket.bufferedAmount === 0);

  // The clipboard. The program's copies go to the browser's clipboard; the
  // browser's text is reported before any input that may paste it: a
  // Ctrl+V brings it in its paste event, and a tap (the Paste button, the
  // Edit menu) reads it first where the browser lets the page read it.
  let known = null;  // the text both sides last had
  let mayRead = false;
  if (navigator.permissions) {
    navigator.permissions.query({ name: "clipboard-read" }).then((p) => {
      mayRead = p.state === "granted";
      p.addEventListener("change", () => { mayRead = p.state === "granted"; });
    }, () => {});
  }
  function Report(entry, text) {
    if (entry.clip !== undefined) return;
    if (typeof text === "string" && text.length > kMaxClipboard) text = text.slice(0, kMaxClipboard);
    entry.clip = typeof text === "string" && text !== known ? text : null;
    if (entry.clip !== null) known = text;
    Flush();
  }
  function ReadClipboard() {
    if (!mayRead || !navigator.clipboard || !document.hasFocus()) return null;
    const entry = { clip: undefined };
    pending.push(entry);
    navigator.clipboard.readText().then((t) => Report(entry, t), () => Report(entry, null));
    return entry;
  }
  let pasteEntry = null;
  keys.addEventListener("paste", (event) => {
    event.preventDefault();
    if (pasteEntry) Report(pasteEntry, event.clipboardData.getData("text/plain"));
    pasteEntry = null;
  });
  function ToBrowserClipboard(text) {
    known = text;
    if (!document.hasFocus()) return;  // the page the user works in copies
    const copyEvent = () => {
      const onCopy = (event) => {
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
      };
      document.addEventListener("copy", onCopy);
      try { document.execCommand("copy"); } finally { document.removeEventListener("copy", onCopy); }
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(copyEvent);
    } else {
      copyEvent();
    }
  }

  // Pen: the canvas point in screen pixels, kept on the screen.
  let penDown = false;
  function Point(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * kWidth / box.width);
    const y = Math.floor((event.clientY - box.top) * kHeight / box.height);
    return Math.min(kWidth - 1, Math.max(0, x)) + " " + Math.min(kHeight - 1, Math.max(0, y));
  }
  canvas.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    keys.focus();
    event.preventDefault();
    if (connection !== "connected") return;
    canvas.setPointerCapture(event.pointerId);
    penDown = true;
    ReadClipboard();
    Send("down " + Point(event));
  });
  canvas.addEventListener("pointermove", (event) => {
    if (penDown) Send("move " + Point(event));
  });
  function PenUp(event) {
    if (!penDown) return;
    penDown = false;
    Send("up " + Point(event));
  }
  canvas.addEventListener("pointerup", PenUp);
  canvas.addEventListener("pointercancel", PenUp);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // The wheel turns what lies under the pointer: whole notches from a wheel
  // and a touchpad's smooth scrolling alike, in the device's units (120 a
  // notch of three lines; the window layer adds fractions up).
  const kWheelDelta = 120;
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    if (connection !== "connected" || event.deltaY === 0) return;
    const notches = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? event.deltaY / 3
                  : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? event.deltaY * 4
                  : event.deltaY / 100;
    const delta = Math.max(-32767, Math.min(32767, Math.round(-notches * kWheelDelta)));
    if (delta !== 0) Send("wheel " + Point(event) + " " + delta);
  }, { passive: false });

  // A click anywhere on the page gives the screen the keyboard back; the
  // bar shows whether the keys go to the device.
  document.addEventListener("pointerdown", (event) => {
    if (event.target === canvas || event.target.closest("button")) return;
    event.preventDefault();
    keys.focus();
  });
  function ShowFocus() {
    const typing = document.activeElement === keys && document.hasFocus() &&
                   connection === "connected";
    document.body.classList.toggle("typing", typing);
    keyboard.textContent = typing ? "Typing goes to the device"
                         : connection === "connected" ? "Click the screen to type"
                         : "Not taking keys";
  }
  keys.addEventListener("focus", ShowFocus);
  keys.addEventListener("blur", ShowFocus);
  window.addEventListener("focus", ShowFocus);
  window.addEventListener("blur", ShowFocus);

  // Keys: the ones that type nothing go as virtual keys (input.h); what the
  // keys type goes as characters, taken from a hidden text field, so every
  // layout, dead key and input method types right. With Ctrl or Alt held, a
  // letter or digit goes as its key, for the program's accelerators.
  const kKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Shift: 0x10, Control: 0x11, Alt: 0x12,
    Escape: 0x1B, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26,
    ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2E, " ": 0x20,
  };
  for (let i = 1; i <= 12; ++i) kKeys["F" + i] = 0x6F + i;
  const kPasteKey = 0x56;  // V
  const held = new Map();  // event.code -> virtual key sent down
  function KeyOf(event) {
    if (event.key in kKeys) return kKeys[event.key];
    const chord = (event.ctrlKey || event.altKey) && !event.getModifierState("AltGraph");
    if (chord) {
      const m = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code);
      if (m) return (m[1] || m[2]).charCodeAt(0);
    }
    return 0;
  }
  function SendTyped() {
    const text = keys.value;
    keys.value = "";
    for (const c of Array.from(text)) Send("char " + c.codePointAt(0));
  }
  keys.addEventListener("keydown", (event) => {
    if (connection !== "connected") {
      event.preventDefault();
      return;
    }
    if (event.isComposing || event.key === "Process") return;
    waiting.push({ time: performance.now(), batch: null });
    const key = KeyOf(event);
    if (!key) {
      // A key that types one character sends it now, without waiting for
      // the text field; dead keys and input methods go through the field.
      if (Array.from(event.key).length === 1 && !event.ctrlKey && !event.metaKey &&
          (!event.altKey || event.getModifierState("AltGraph"))) {
        Send("char " + event.key.codePointAt(0));
        event.preventDefault();
      }
      return;  // else it types: the text field's input event brings it
    }
    held.set(event.code, key);
    if (key === kPasteKey && event.ctrlKey && !event.altKey) {
      // The browser's paste event follows this keydown with its clipboard.
      const entry = { clip: undefined };
      pasteEntry = entry;
      pending.push(entry);
      setTimeout(() => Report(entry, null), kPasteWait);
      Send("keydown " + key);
      return;
    }
    Send("keydown " + key);
    event.preventDefault();
  });
  keys.addEventListener("keyup", (event) => {
    const key = held.get(event.code);
    if (key === undefined) return;
    held.delete(event.code);
    Send("keyup " + key);
    event.preventDefault();
  });
  keys.addEventListener("input", (event) => {
    if (!event.isComposing) SendTyped();
  });
  keys.addEventListener("compositionend", SendTyped);
  keys.addEventListener("blur", () => {
    for (const key of held.values()) Send("keyup " + key);
    held.clear();
  });

  document.getElementById("panel").addEventListener("click", () => {
    Send("panel");
    keys.focus();
  });
  Show("connecting");
  Connect();
  keys.focus();
})();
