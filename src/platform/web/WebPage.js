// The window half of the browser backend, put before the program's own
// script: the form and its controls as elements of the page, the queue of what
// the page tells the form, the modal dialogs, and the notice of the program's
// end. One run of the program: the page (WebShell.js) may start another run
// and abandon this one, which then takes all it put on the page with it.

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
  // Text measures: a canvas's for widths, a line's height by font.
  const measurer = document.createElement('canvas').getContext('2d');
  const lineHeights = new Map();
  // What this run has put on the page (its forms by number, its dialogs), and
  // what watches the page for it.
  const owned = new Set();
  const stops = [];
  let abandoned = false;
  // When the program's present stretch of work began: one that has run this
  // long gives the page its turn (input, paint) at its next chance.
  const SliceBudget = 6;
  let sliceStart = performance.now();

  // Touch screens get the form larger: its face drawn at this many CSS
  // pixels per pixel of the program (8 points become 16 pixels), its
  // controls laid out by the page's styles for fingers.
  const touch = matchMedia('(pointer: coarse)');
  function zoom() {
    return touch.matches ? 1.5 : 1;
  }
  const forced = matchMedia('(forced-colors: active)');

  function watch(query, handler) {
    query.addEventListener('change', handler);
    stops.push(function () {
      query.removeEventListener('change', handler);
    });
  }

  // A touch screen gets the form at another scale: each of this run's forms
  // takes its size anew.
  watch(touch, function () {
    for (const item of owned) {
      if (typeof item === 'number') post(Resized, item, 0);
    }
  });

  // Where the program's elements go: the page's main content.
  function host() {
    return document.getElementById('kibu-main') || document.body;
  }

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
    sliceStart = performance.now();
    resolve(message.kind);
  }

  function post(kind, form, param) {
    if (abandoned) return;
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

  // A modal dialog headed Heading, taken off the page when done.
  function dialog(heading, className) {
    const box = make('dialog', 'kibu-dialog ' + className);
    // Focusable by script only: Firefox otherwise has Tab stop on the dialog itself.
    box.tabIndex = -1;
    const title = make('h2');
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
    host().append(box);
    owned.add(box);
    box.showModal();
  }

  function closeDialog(box) {
    owned.delete(box);
    if (box.open) box.close();
    box.remove();
  }

  // The open dialog: what to choose and that a file may be dropped, why the
  // last choice was not taken, the file input and Cancel. Took(file) gets
  // {file, name, bytes}; Cancelled() is called on Cancel or Escape. With
  // First, a file already chosen, the dialog is shown only if it cannot be read.
  function chooser(reason, took, cancelled, first) {
    const box = dialog('Open', 'kibu-open');
    const about = make('p');
    about.textContent = 'Choose the package file, DIVODODA.DAT. You can also drop it anywhere on this page.';
    const status = make('p', 'kibu-status');
    status.setAttribute('role', 'alert');
    status.textContent = reason;
    status.hidden = !reason;
    const input = make('input');
    input.type = 'file';
    // The file is the dialog's whole question: focus starts there.
    input.autofocus = true;
    const label = make('label');
    label.htmlFor = input.id;
    label.textContent = 'Package file';
    const field = make('div', 'kibu-field');
    field.append(label, input);
    const cancel = button('Cancel');
    const buttons = make('div', 'kibu-buttons');
    buttons.append(cancel);
    box.append(about, status, field, buttons);
    box.setAttribute('aria-describedby', about.id + (reason ? ' ' + status.id : ''));
    let finished = false;
    function done() {
      finished = true;
      if (openDialogPick === pick) openDialogPick = null;
      closeDialog(box);
    }
    function pick(file) {
      file.slice(0, ReadLimit).arrayBuffer().then(function (bytes) {
        if (finished || abandoned) return;
        done();
        took({ file: file, name: file.name, bytes: new Uint8Array(bytes) });
      }, function () {
        if (finished || abandoned) return;
        // Gone since it was chosen: the dialog stays for another choice.
        status.textContent = '"' + file.name + '" could not be read.';
        status.hidden = false;
        if (!box.open) modal(box, cancelBox);
      });
    }
    function cancelBox() {
      if (finished) return;
      done();
      cancelled();
    }
    input.addEventListener('change', function () {
      if (input.files.length > 0) pick(input.files[0]);
    });
    cancel.addEventListener('click', cancelBox);
    openDialogPick = pick;
    if (first) pick(first);
    else modal(box, cancelBox);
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
    // The message to take now without waiting, or 0: none is waiting.
    poll() {
      const message = take();
      if (message === null) return 0;
      current = message;
      return message.kind;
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
    // Whether the program has held the page for long enough now.
    due() {
      return performance.now() - sliceStart > SliceBudget;
    },
    // The page's turn: the program goes on in a task of its own, unless the
    // run has been abandoned meanwhile.
    pause() {
      return new Promise(function (resolve) {
        setTimeout(function () {
          if (abandoned) return;
          sliceStart = performance.now();
          resolve();
        }, 0);
      });
    },

    title(text) {
      document.title = text;
      const heading = document.getElementById('kibu-heading');
      if (heading) heading.textContent = text;
    },

    // Tells the loop when the page's colour scheme changes (forced colours
    // turned on, a dark preference), so that it takes the system colours anew.
    watchColors() {
      for (const query of [forced, matchMedia('(prefers-color-scheme: dark)')]) {
        watch(query, function () {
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
      let name = names[index] || 'Window';
      // Forced colours give the page a canvas and its text, not a desktop's
      // every colour: the face is the canvas, the window's text its text.
      if (forced.matches && (name === 'ButtonFace' || name === 'Window')) name = 'Canvas';
      else if (forced.matches && (name === 'WindowText' || name === 'ButtonText')) name = 'CanvasText';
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
      // What the face shows reaches assistive technology through the picture area.
      face.setAttribute('aria-hidden', 'true');
      form.append(face);
      host().append(form);
      const number = Module.kibuAdd(form);
      owned.add(number);
      // A new pixel ratio (the browser's zoom, another screen) may leave the
      // face's CSS size as it was: the face is drawn again in the new pixels.
      // Browsers tell of it through a media query; a device emulator may tell
      // nothing at all, so the ratio is also looked at once a second.
      let ratio = null;
      let known = window.devicePixelRatio || 1;
      function changed() {
        known = window.devicePixelRatio || 1;
        face.kibuDevice = null;
        if (!form.hidden) post(Resized, number, 0);
        watchRatio();
      }
      function watchRatio() {
        if (ratio) ratio.stop();
        const query = matchMedia('(resolution: ' + known + 'dppx)');
        query.addEventListener('change', changed);
        ratio = { stop: function () { query.removeEventListener('change', changed); } };
      }
      watchRatio();
      const look = setInterval(function () {
        if ((window.devicePixelRatio || 1) !== known) changed();
      }, 1000);
      form.kibuStopRatio = function () {
        ratio.stop();
        clearInterval(look);
      };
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
      form.kibuStopRatio();
      owned.delete(number);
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
    // The client area is the face, in the program's pixels.
    clientWidth(number) {
      return Math.round(element(element(number).kibuFace).clientWidth / zoom());
    },
    clientHeight(number) {
      return Math.round(element(element(number).kibuFace).clientHeight / zoom());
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
    // Sizes the face's pixels to the device's; the device pixels per pixel
    // of the program.
    prepareFace(number) {
      const face = element(element(number).kibuFace);
      const width = face.clientWidth, height = face.clientHeight;
      const ratio = window.devicePixelRatio || 1;
      let device = face.kibuDevice;
      // The observer's count is exact, but only for the ratio it was made at.
      if (device && Math.abs(device.width - width * ratio) > ratio + 1) device = null;
      const deviceWidth = device ? device.width : Math.round(width * ratio);
      const deviceHeight = device ? device.height : Math.round(height * ratio);
      if (face.width !== deviceWidth) face.width = deviceWidth;
      if (face.height !== deviceHeight) face.height = deviceHeight;
      const logical = Math.round(width / zoom());
      return logical > 0 ? deviceWidth / logical : ratio * zoom();
    },

    place(number, left, top, width, height) {
      const style = element(number).style;
      const z = zoom();
      style.left = left * z + 'px';
      style.top = top * z + 'px';
      style.width = Math.max(width, 0) * z + 'px';
      style.height = Math.max(height, 0) * z + 'px';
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
    // The labels (element numbers, space-separated) that name a box together.
    setBoxLabels(number, labels) {
      const ids = labels.split(' ').filter(Boolean).map((label) => element(Number(label)).id);
      if (ids.length > 0) element(number).setAttribute('aria-labelledby', ids.join(' '));
      else element(number).removeAttribute('aria-labelledby');
    },
    // The text's size on one line, in whole pixels.
    labelWidth(number) {
      return Module.kibuPage.measure(number).width;
    },
    labelHeight(number) {
      return Module.kibuPage.measure(number).height;
    },
    // The width is the text's advance in the label's font, as a canvas
    // measures it; the height, a line's in that font, measured once a font on
    // a stand-in. (A stand-in for each text laid the whole page out each
    // time: most of the start's time.) The form may not be shown yet.
    measure(number) {
      const label = element(number);
      const font = getComputedStyle(label).font;
      const text = label.textContent;
      const last = label.kibuMeasured;
      if (last && last.font === font && last.text === text) return last.size;
      if (!lineHeights.has(font)) {
        const probe = document.createElement('span');
        probe.style.cssText = 'position: absolute; left: 0; top: 0; visibility: hidden; white-space: pre';
        probe.style.font = font;
        probe.textContent = 'X';
        document.body.append(probe);
        lineHeights.set(font, Math.ceil(probe.getBoundingClientRect().height));
        probe.remove();
      }
      measurer.font = font;
      const width = text === '' ? 0 : Math.ceil(measurer.measureText(text).width);
      label.kibuMeasured = { font, text, size: { width, height: lineHeights.get(font) } };
      return label.kibuMeasured.size;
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

    // The picture area: an image over the dial, named and described for
    // assistive technology; the face under it is the pixels alone.
    pictureArea(form) {
      const area = make('div', 'kibu-picture');
      area.setAttribute('role', 'img');
      const description = make('div');
      description.hidden = true;
      area.append(description);
      area.setAttribute('aria-describedby', description.id);
      const face = element(element(form).kibuFace);
      face.after(area);
      return Module.kibuAdd(area);
    },
    setPictureName(number, text) {
      element(number).setAttribute('aria-label', text);
    },
    setPictureDescription(number, text) {
      element(number).firstChild.textContent = text;
    },

    // The open dialog: the number of bytes of the file chosen (kept for
    // copying out), or -1 on cancel. Reason: why the last file chosen was
    // not taken, or empty. A file handed to this run before it started (a
    // drop, a choice in the page's own dialog) answers its first dialog.
    // The dialog is made in a task of its own: the program's work up to here
    // has had its task, and the page answers in between.
    openDialog(reason) {
      return new Promise(function (resolve) {
        const first = Module.kibuFirstChoice;
        Module.kibuFirstChoice = null;
        setTimeout(function () {
          if (abandoned) return;
          chooser(reason, function (file) {
            picked = file;
            resolve(file.bytes.length);
          }, function () {
            resolve(-1);
          }, first);
        });
      });
    },
    // The page's own way to another package: the same dialog, whose cancel
    // leaves the page as it was. Resolves to the file chosen, or null.
    chooseFile() {
      return new Promise(function (resolve) {
        chooser('', function (file) {
          resolve(file.file);
        }, function () {
          resolve(null);
        }, null);
      });
    },
    // A file dropped on the page: a choice in the open dialog if one is shown.
    takeDrop(file) {
      if (!openDialogPick) return false;
      openDialogPick(file);
      return true;
    },
    // This run is over: everything it put on the page goes, and nothing it
    // waits for will come.
    abandon() {
      abandoned = true;
      openDialogPick = null;
      waiting = null;
      queue.length = 0;
      dirty.clear();
      for (const stop of stops) stop();
      for (const item of Array.from(owned)) {
        if (typeof item === 'number') {
          const form = element(item);
          form.kibuObserver.disconnect();
          form.kibuStopRatio();
          form.remove();
        } else {
          closeDialog(item);
        }
      }
      owned.clear();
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
      Module.kibuPage.title(title);
      const notice = document.getElementById('kibu-closed');
      notice.hidden = false;
      document.getElementById('kibu-open-another').focus();
    },
  };
})();
