// The page around the program, put after the program's script (outside it):
// starts a run of the program when the page opens, and a fresh run for every
// other package the user opens (the button, Ctrl+O, a file dropped anywhere),
// so that each package starts from a clean state as a fresh start of the
// program would. The compiled program is kept: a new run costs no download.

(function () {
  'use strict';

  const noWasm = document.getElementById('kibu-no-wasm');
  if (typeof WebAssembly !== 'object') {
    // Where the browser has no WebAssembly the program cannot start: say so.
    noWasm.hidden = false;
    return;
  }

  const open = document.getElementById('kibu-open');
  const openAgain = document.getElementById('kibu-open-another');
  const closed = document.getElementById('kibu-closed');
  // The program's WebAssembly lies beside its script.
  const wasmUrl = document.currentScript.src.replace(/\.js(\?.*)?$/, '.wasm');
  let compiled = null;
  let current = null;
  let choosing = false;

  function compile() {
    if (compiled === null) {
      compiled = WebAssembly.compileStreaming(fetch(wasmUrl)).catch(function () {
        // A server that does not send application/wasm: compiled from the bytes.
        return fetch(wasmUrl).then(function (response) {
          return response.arrayBuffer();
        }).then(function (bytes) {
          return WebAssembly.compile(bytes);
        });
      });
    }
    return compiled;
  }

  // A fresh run of the program; First, a file the user has already chosen,
  // answers its open dialog.
  function start(first) {
    if (current !== null && current.kibuPage) current.kibuPage.abandon();
    closed.hidden = true;
    current = {
      kibuFirstChoice: first || null,
      instantiateWasm: function (imports, receive) {
        compile().then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) {
            receive(instance, module);
          });
        });
        return {};
      },
    };
    KibuViewer(current);
  }

  // Another package, chosen in the page's own open dialog; its Cancel leaves
  // the page as it was.
  function openAnother() {
    if (choosing || current === null || !current.kibuPage) return;
    // The program's own dialog is up: the choice is made there.
    if (document.querySelector('dialog[open].kibu-open')) return;
    choosing = true;
    current.kibuPage.chooseFile().then(function (file) {
      choosing = false;
      if (file !== null) start(file);
    });
  }

  open.addEventListener('click', openAnother);
  openAgain.addEventListener('click', openAnother);
  document.addEventListener('keydown', function (event) {
    if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'o') {
      event.preventDefault();
      openAnother();
    }
  });

  // A file dropped anywhere: a choice in the open dialog while one is shown,
  // else a fresh run on it.
  document.addEventListener('dragover', function (event) {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (event) {
    event.preventDefault();
    const files = event.dataTransfer.files;
    if (files.length === 0) return;
    if (current !== null && current.kibuPage && current.kibuPage.takeDrop(files[0])) return;
    start(files[0]);
  });

  // The program's code is asked for at once, and the program starts in a
  // task after this script's: together they held the page for one long task.
  // A file dropped meanwhile has started it already.
  compile();
  setTimeout(function () {
    if (current === null) start(null);
  });

  // The site's worker keeps the site for use with no network (sw.js). It is
  // asked for once the program has come, so that its own fetch of the
  // program finds it in the browser's cache instead of downloading it again.
  if ('serviceWorker' in navigator) {
    compile().then(function () {
      return navigator.serviceWorker.register('sw.js');
    }).catch(function () {
      // Without it the page works as before, with the network.
    });
  }
})();
