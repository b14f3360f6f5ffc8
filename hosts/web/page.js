// The device's screen in a canvas: frames arrive as server-sent events
// carrying the changed rectangle as PNG; pen and key input go back as lines
// of text to POST /event, one request at a time, in order.
"use strict";
(function () {
  const kWidth = 240, kHeight = 320;
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const status = document.getElementById("status");
  const bar = document.getElementById("bar");

  // The largest whole number of device pixels per screen pixel that fits.
  function Fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min((window.innerWidth - 8) * ratio / kWidth,
                          (window.innerHeight - bar.offsetHeight - 8) * ratio / kHeight);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = (kWidth * scale / ratio) + "px";
    canvas.style.height = (kHeight * scale / ratio) + "px";
    window.wordmereScale = scale;
  }
  window.addEventListener("resize", Fit);
  Fit();

  // Frames: drawn in the order they came, each once its image is decoded.
  let drawing = Promise.resolve();
  window.wordmereFrames = 0;
  function Connect() {
    const stream = new EventSource("/events");
    stream.addEventListener("open", () => { status.textContent = "connected"; });
    stream.addEventListener("error", () => { status.textContent = "reconnecting"; });
    stream.addEventListener("frame", (message) => {
      const parts = message.data.split(" ");
      if (parts.length !== 5) return;
      const [x, y] = [Number(parts[0]), Number(parts[1])];
      const image = new Image();
      image.src = "data:image/png;base64," + parts[4];
      drawing = drawing.then(() => image.decode()).then(() => {
        context.drawImage(image, x, y);
        window.wordmereFrames += 1;
      }).catch(() => {});
    });
  }
  Connect();

  // Input: lines queued here, sent in batches, one request in flight.
  const pending = [];
  let sending = false;
  function Send(line) {
    const last = pending.length - 1;
    if (line.startsWith("move ") && last >= 0 && pending[last].startsWith("move ")) {
      pending[last] = line;  // only the latest point of a drag matters
    } else {
      pending.push(line);
    }
    Flush();
  }
  function Flush() {
    if (sending || pending.length === 0) return;
    sending = true;
    const body = pending.splice(0, 512).join("\n");
    fetch("/event", { method: "POST", body: body, headers: { "Content-Type": "text/plain" } })
      .catch(() => {})
      .finally(() => { sending = false; Flush(); });
  }
  window.wordmereInputIdle = () => !sending && pending.length === 0;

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
    canvas.setPointerCapture(event.pointerId);
    penDown = true;
    Send("down " + Point(event));
    event.preventDefault();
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

  // Keys: the ones that type nothing go as virtual keys (input.h); what the
  // keys type goes as characters, taken from a hidden text field, so every
  // layout, dead key and input method types right. With Ctrl or Alt held, a
  // letter or digit goes as its key, for the program's accelerators.
  const keys = document.getElementById("keys");
  const kKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, Shift: 0x10, Control: 0x11, Alt: 0x12,
    Escape: 0x1B, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26,
    ArrowRight: 0x27, ArrowDown: 0x28, Delete: 0x2E, " ": 0x20,
  };
  for (let i = 1; i <= 12; ++i) kKeys["F" + i] = 0x6F + i;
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
    for (const c of Array.from(keys.value)) Send("char " + c.codePointAt(0));
    keys.value = "";
  }
  keys.addEventListener("keydown", (event) => {
    if (event.isComposing || event.key === "Process") return;
    const key = KeyOf(event);
    if (!key) return;  // it types: the text field's input event brings it
    held.set(event.code, key);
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
  keys.focus();
})();
