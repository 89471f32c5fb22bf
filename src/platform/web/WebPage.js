// The window half of the browser backend, put before the program's own
// script: the form and its controls as elements of the page, the queue of what
// the page tells the form, the modal dialogs, and the page's own notices.

// Where the browser has no WebAssembly the program cannot start: say so.
if (typeof WebAssembly !== 'object') {
  document.getElementById('kibu-no-wasm').hidden = false;
}

Module.kibuPage = (function () {
  const Resized = 1, Paint = 2, Wake = 3, Key = 4, Colors = 5;
  // The reader looks at the first 128 bytes of a file; a larger one is read
  // this far, so that a huge choice costs nothing.
  const ReadLimit = 65536;

  const queue = [];
  const dirty = new Set();
  let waiting = null;
  let current = null;
  let openDialogPick = null;
  let picked = null;
  let serial = 0;
  const colors = new Map();

  function element(number) {
    return Module.kibuElements[number];
  }

  function make(tag, className) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    made.id = 'kibu-' + ++serial;
    return made;
  }

  // Messages first, in order; a paint only when none is waiting, as a window
  // system does.
  function take() {
    if (queue.length > 0) return queue.shift();
    for (const form of dirty) {
      dirty.delete(form);
      return { kind: Paint, form: form, param: 0 };
    }
    return null;
  }

  function wakeLoop() {
    if (waiting === null) return;
    const message = take();
    if (message === null) return;
    const resolve = waiting;
    waiting = null;
    current = message;
    resolve(message.kind);
  }

  function post(kind, form, param) {
    queue.push({ kind: kind, form: form, param: param });
    wakeLoop();
  }

  // Windows' virtual-key code of a key, for the keys a handler may look at; 0 for others.
  const namedKeys = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0d, NumpadEnter: 0x0d, ShiftLeft: 0x10, ShiftRight: 0x10,
    ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12, Escape: 0x1b, Space: 0x20,
    PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26,
    ArrowRight: 0x27, ArrowDown: 0x28, Insert: 0x2d, Delete: 0x2e,
  };
  function virtualKey(event) {
    const code = event.code || '';
    let match = /^Key([A-Z])$/.exec(code) || /^Digit([0-9])$/.exec(code);
    if (match) return match[1].charCodeAt(0);
    match = /^F([0-9]+)$/.exec(code);
    if (match && +match[1] >= 1 && +match[1] <= 24) return 0x6f + +match[1];
    return namedKeys[code] || 0;
  }

  function shiftState(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  }

  // A dropped file is a choice in the open dialog while it is shown; the page
  // never opens a dropped file itself.
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    event.dataTransfer.dropEffect = openDialogPick ? 'copy' : 'none';
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    const files = event.dataTransfer.files;
    if (openDialogPick && files.length > 0) openDialogPick(files[0]);
  });

  document.getElementById('kibu-open-another').addEventListener('click', function () {
    location.reload();
  });

  // A modal dialog headed Heading, taken off the page when done.
  function dialog(heading, className) {
    const box = make('dialog', 'kibu-dialog ' + className);
    const title = make('h1');
    title.textContent = heading;
    box.append(title);
    box.setAttribute('aria-labelledby', title.id);
    return box;
  }

  function button(text) {
    const made = make('button');
    made.type = 'button';
    made.textContent = text;
    return made;
  }

  // The box ends on its button or on Escape.
  function modal(box, done) {
    box.addEventListener('cancel', function (event) {
      if (event.target !== box) return; // the file chooser's own cancel
      event.preventDefault();
      done(-1);
    });
    document.body.append(box);
    box.showModal();
  }

  function closeDialog(box) {
    box.close();
    box.remove();
  }

  return {
    // The loop's wait: the kind of the message taken.
    next() {
      const message = take();
      if (message !== null) {
        current = message;
        return Promise.resolve(message.kind);
      }
      return new Promise(function (resolve) {
        waiting = resolve;
      });
    },
    messageForm() {
      return current.form;
    },
    messageParam() {
      return current.param;
    },
    wake() {
      post(Wake, 0, 0);
    },

    title(text) {
      document.title = text;
    },

    // Tells the loop when the page's colour scheme changes (forced colours
    // turned on, a dark preference), so that it takes the system colours anew.
    watchColors() {
      for (const query of ['(forced-colors: active)', '(prefers-color-scheme: dark)']) {
        matchMedia(query).addEventListener('change', () => {
          colors.clear();
          post(Colors, 0, 0);
        });
      }
    },

    // A system colour, by the system's number for it, as this browser shows it.
    systemColor(index) {
      const names = ['Scrollbar', 'Background', 'ActiveCaption', 'InactiveCaption', 'Menu', 'Window',
        'WindowFrame', 'MenuText', 'WindowText', 'CaptionText', 'ActiveBorder', 'InactiveBorder',
        'AppWorkspace', 'Highlight', 'HighlightText', 'ButtonFace', 'ButtonShadow', 'GrayText', 'ButtonText',
        'InactiveCaptionText', 'ButtonHighlight', 'ThreeDDarkShadow', 'ThreeDLightShadow', 'InfoText',
        'InfoBackground'];
      const name = names[index] || 'Window';
      if (!colors.has(name)) {
        const probe = document.createElement('span');
        probe.style.color = name;
        document.body.append(probe);
        const rgb = (getComputedStyle(probe).color.match(/[0-9.]+/g) || [0, 0, 0]).map(Number);
        probe.remove();
        colors.set(name, rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
      }
      return colors.get(name);
    },

    // The form: hidden until shown, its face a canvas over the whole client area.
    form() {
      const form = make('div', 'kibu-form');
      form.hidden = true;
      const face = make('canvas', 'kibu-face');
      form.append(face);
      document.body.append(form);
      const number = Module.kibuAdd(form);
      form.kibuFace = Module.kibuAdd(face);
      form.addEventListener('keydown', function (event) {
        post(Key, number, virtualKey(event) | (shiftState(event) << 16));
      });
      // The device pixels the face covers, for a sharp gauge at any pixel ratio.
      form.kibuObserver = new ResizeObserver(function (entries) {
        for (const entry of entries) {
          const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
          face.kibuDevice = device ? { width: device.inlineSize, height: device.blockSize } : null;
        }
        if (!form.hidden) post(Resized, number, 0);
      });
      try {
        form.kibuObserver.observe(face, { box: 'device-pixel-content-box' });
      } catch (e) {
        form.kibuObserver.observe(face);
      }
      return number;
    },
    destroy(number) {
      const form = element(number);
      form.kibuObserver.disconnect();
      dirty.delete(number);
      form.remove();
      Module.kibuRemove(form.kibuFace);
      Module.kibuRemove(number);
    },
    face(number) {
      return element(number).kibuFace;
    },
    setColor(number, color) {
      element(number).style.backgroundColor = Module.kibuCss(color);
    },
    setFont(number, font, color) {
      const form = element(number);
      form.style.font = font;
      form.style.color = Module.kibuCss(color);
    },
    setMinimumSize(number, width, height) {
      const form = element(number);
      form.style.minWidth = width + 'px';
      form.style.minHeight = height + 'px';
    },
    clientWidth(number) {
      return element(number).clientWidth;
    },
    clientHeight(number) {
      return element(number).clientHeight;
    },
    visible(number) {
      return !element(number).hidden;
    },
    show(number) {
      element(number).hidden = false;
    },
    invalidate(number) {
      dirty.add(number);
      wakeLoop();
    },
    // Sizes the face's pixels to the device's; the device pixels per CSS pixel.
    prepareFace(number) {
      const form = element(number);
      const face = element(form.kibuFace);
      const width = form.clientWidth, height = form.clientHeight;
      const device = face.kibuDevice;
      const ratio = window.devicePixelRatio || 1;
      const deviceWidth = device ? device.width : Math.round(width * ratio);
      const deviceHeight = device ? device.height : Math.round(height * ratio);
      if (face.width !== deviceWidth) face.width = deviceWidth;
      if (face.height !== deviceHeight) face.height = deviceHeight;
      return width > 0 ? deviceWidth / width : ratio;
    },

    place(number, left, top, width, height) {
      const style = element(number).style;
      style.left = left + 'px';
      style.top = top + 'px';
      style.width = Math.max(width, 0) + 'px';
      style.height = Math.max(height, 0) + 'px';
    },
    // Moves the element after its siblings: the order Tab takes.
    moveToEnd(number) {
      const moved = element(number);
      moved.parentNode.append(moved);
    },

    label(form) {
      const label = make('label', 'kibu-label');
      element(form).append(label);
      return Module.kibuAdd(label);
    },
    setLabel(number, text, rightAligned, wordWrap, target) {
      const label = element(number);
      label.textContent = text;
      label.style.textAlign = rightAligned ? 'right' : 'left';
      label.style.whiteSpace = wordWrap ? 'normal' : 'nowrap';
      if (target > 0) label.htmlFor = element(target).id;
      else label.removeAttribute('for');
    },
    // The text's size on one line, in whole pixels.
    labelWidth(number) {
      return Module.kibuPage.measure(number).width;
    },
    labelHeight(number) {
      return Module.kibuPage.measure(number).height;
    },
    // Measured on a stand-in in the label's font: the form may not be shown yet.
    measure(number) {
      const label = element(number);
      const probe = document.createElement('span');
      probe.style.cssText = 'position: absolute; left: 0; top: 0; visibility: hidden; white-space: pre';
      probe.style.font = getComputedStyle(label).font;
      probe.textContent = label.textContent;
      document.body.append(probe);
      const box = probe.getBoundingClientRect();
      probe.remove();
      return { width: Math.ceil(box.width), height: Math.ceil(box.height) };
    },

    edit(form) {
      const edit = make('input', 'kibu-edit');
      edit.type = 'text';
      edit.autocomplete = 'off';
      edit.spellcheck = false;
      element(form).append(edit);
      return Module.kibuAdd(edit);
    },
    setEditFont(number, font, color) {
      const style = element(number).style;
      style.font = font;
      style.color = Module.kibuCss(color);
    },
    setEditColor(number, color) {
      element(number).style.backgroundColor = Module.kibuCss(color);
    },
    setReadOnly(number, on) {
      element(number).readOnly = !!on;
    },
    // Typing only: a value the program sets is not cut.
    setMaxLength(number, length) {
      const edit = element(number);
      if (length > 0) edit.maxLength = length;
      else edit.removeAttribute('maxlength');
    },
    setText(number, text) {
      element(number).value = text;
    },
    textLength(number) {
      return lengthBytesUTF8(element(number).value);
    },
    copyText(number, to, size) {
      stringToUTF8(element(number).value, to, size);
    },
    selectionStart(number) {
      return element(number).selectionStart;
    },
    selectionLength(number) {
      const edit = element(number);
      return edit.selectionEnd - edit.selectionStart;
    },
    select(number, start, length) {
      element(number).setSelectionRange(start, start + length);
    },
    focused(number) {
      return document.activeElement === element(number);
    },
    focus(number, selectAll) {
      const edit = element(number);
      edit.focus();
      if (selectAll) edit.select();
    },

    // The picture area is the face: an image named and described for assistive technology.
    pictureArea(form) {
      const face = element(element(form).kibuFace);
      face.setAttribute('role', 'img');
      const description = make('div', 'kibu-description');
      description.hidden = true;
      face.after(description);
      face.setAttribute('aria-describedby', description.id);
      return Module.kibuAdd(face);
    },
    setPictureName(number, text) {
      element(number).setAttribute('aria-label', text);
    },
    setPictureDescription(number, text) {
      document.getElementById(element(number).getAttribute('aria-describedby')).textContent = text;
    },

    // The open dialog: the number of bytes of the file chosen (kept for
    // copying out), or -1 on cancel.
    openDialog() {
      return new Promise(function (resolve) {
        const box = dialog('Open', 'kibu-open');
        const input = make('input');
        input.type = 'file';
        input.setAttribute('aria-labelledby', box.getAttribute('aria-labelledby'));
        const cancel = button('Cancel');
        const buttons = make('div', 'kibu-buttons');
        buttons.append(cancel);
        box.append(input, buttons);
        let finished = false;
        function done(result) {
          if (finished) return;
          finished = true;
          openDialogPick = null;
          closeDialog(box);
          resolve(result);
        }
        function pick(file) {
          file.slice(0, ReadLimit).arrayBuffer().then(function (bytes) {
            if (finished) return;
            picked = { name: file.name, bytes: new Uint8Array(bytes) };
            done(picked.bytes.length);
          }, function () {
            // Gone since it was chosen: the dialog stays for another choice.
          });
        }
        input.addEventListener('change', function () {
          if (input.files.length > 0) pick(input.files[0]);
        });
        cancel.addEventListener('click', function () {
          done(-1);
        });
        openDialogPick = pick;
        modal(box, done);
      });
    },
    pickedNameLength() {
      return lengthBytesUTF8(picked.name);
    },
    copyPickedName(to, size) {
      stringToUTF8(picked.name, to, size);
    },
    copyPickedBytes(to) {
      HEAPU8.set(picked.bytes, to);
      picked = null;
    },

    // A message box with the error sign: Caption as its heading, Text and OK.
    messageBox(caption, text) {
      return new Promise(function (resolve) {
        const box = dialog(caption, 'kibu-message');
        box.setAttribute('role', 'alertdialog');
        const sign = make('span', 'kibu-error-sign');
        sign.setAttribute('aria-hidden', 'true');
        const message = make('p');
        message.textContent = text;
        box.setAttribute('aria-describedby', message.id);
        const ok = button('OK');
        ok.autofocus = true;
        const buttons = make('div', 'kibu-buttons');
        buttons.append(ok);
        box.prepend(sign);
        box.append(message, buttons);
        function done() {
          closeDialog(box);
          resolve(0);
        }
        ok.addEventListener('click', done);
        modal(box, done);
      });
    },

    // The program has ended: the page says so and offers another run.
    closed(title) {
      document.title = title;
      const notice = document.getElementById('kibu-closed');
      notice.hidden = false;
      document.getElementById('kibu-open-another').focus();
    },
  };
})();
