"use strict";
// The store page: it talks to the application over the loopback bridge the application names in connectSocket().

const store = {
  socket: null,
  token: "",
  category: "plugins",
  items: [],
  installed: {},
  states: {},
  // What the catalogue request ended with: "" while it runs, "ok", or the error the application gave.
  catalogueError: null,
};

const requestEvents = {
  plugins: { install: "requestInstallPlugin", remove: "requestUninstallPlugin" },
  icons: { install: "requestInstallIconPack", remove: "requestUninstallIconPack" },
  sounds: { install: "requestDownloadAudio", remove: "requestDeleteAudio" },
};

function send(module, event, payload) {
  if (store.socket && store.socket.readyState === WebSocket.OPEN) {
    store.socket.send(JSON.stringify({ vantorStoreModule: module, vantorStoreEvent: event, payload: payload || {} }));
  }
}

function setStatus(text, isError) {
  const status = document.getElementById("status");
  status.textContent = text;
  status.className = isError ? "error" : "";
}

// Called by the application after every load of the page.
function connectSocket(port, token) {
  store.token = token || "";
  if (store.socket) {
    store.socket.close();
  }
  const socket = new WebSocket("ws://127.0.0.1:" + port);
  store.socket = socket;
  socket.onopen = () => send("", "registerIndex", { token: store.token });
  socket.onmessage = (event) => onMessage(JSON.parse(event.data));
  socket.onclose = () => {
    if (store.socket === socket) {
      setStatus("no connection to the application", true);
    }
  };
}

function onMessage(message) {
  const payload = message.payload || {};
  switch (message.vantorStoreEvent) {
    case "hello":
      readInstalled(payload.vantorStoreCacheData);
      setStatus("Loading the catalogue…", false);
      send("", "requestCatalogue", {});
      break;
    case "catalogue":
      if (payload.error) {
        store.items = [];
        store.catalogueError = payload.reason ? payload.error + ": " + payload.reason : payload.error;
      } else {
        store.items = payload.items || [];
        store.catalogueError = "";
      }
      render();
      break;
    case "confirmInstallPlugin":
      if (payload.needToDownload) {
        download(payload.title, "downloading…");
      } else {
        setState(payload.title, "installed");
      }
      break;
    case "confirmInstallIconPack":
    case "confirmDownloadAudio":
      download(payload.title, "downloading…");
      break;
    case "confirmUninstallIconPack":
    case "confirmDeleteAudio":
    case "uninstall":
      setState(payload.title, "");
      break;
    case "installed":
      setState(payload.title, "installed");
      break;
    case "installFailed":
      setState(payload.title, "failed: " + (payload.reason || "unknown reason"));
      break;
    default:
      break;
  }
}

function readInstalled(cacheText) {
  store.installed = {};
  let cache = {};
  try {
    cache = cacheText ? JSON.parse(cacheText) : {};
  } catch (error) {
    cache = {};
  }
  for (const category of ["plugins", "icons", "sounds", "music"]) {
    for (const entry of cache[category] || []) {
      store.installed[entry.title] = true;
    }
  }
}

function itemByTitle(title) {
  return store.items.find((item) => item.title === title);
}

// The application starts the download itself and saves it only when it asked for exactly this address.
function download(title, state) {
  if (itemByTitle(title)) {
    setState(title, state);
  }
}

function setState(title, state) {
  store.states[title] = state;
  if (state === "installed" || state === "downloading…") {
    store.installed[title] = true;
  } else if (state === "") {
    delete store.installed[title];
  }
  render();
}

function render() {
  const list = document.getElementById("items");
  list.textContent = "";
  const shown = store.items.filter((entry) => entry.category === store.category);
  // The count is of what the tab lists, not of the whole catalogue.
  if (store.catalogueError) {
    setStatus(store.catalogueError, true);
  } else if (store.catalogueError === "") {
    setStatus(shown.length + (shown.length === 1 ? " item" : " items"), false);
  }
  for (const item of shown) {
    const row = document.createElement("li");
    const title = document.createElement("span");
    title.className = "title";
    title.textContent = item.title;
    const state = document.createElement("span");
    state.className = "state";
    state.textContent = store.states[item.title] || (store.installed[item.title] ? "installed" : "");
    const actions = document.createElement("div");
    actions.className = "actions";
    const install = document.createElement("button");
    install.type = "button";
    install.className = "install";
    install.textContent = "Install";
    install.onclick = () => send(item.category, requestEvents[item.category].install,
      { url: item.url, title: item.title, sha256: item.sha256 });
    const remove = document.createElement("button");
    remove.type = "button";
    remove.className = "remove";
    remove.textContent = "Remove";
    remove.disabled = !store.installed[item.title];
    remove.onclick = () => send(item.category, requestEvents[item.category].remove, { url: item.url, title: item.title });
    actions.append(install, remove);
    row.append(title, state, actions);
    row.dataset.title = item.title;
    list.appendChild(row);
  }
}

document.addEventListener("DOMContentLoaded", () => {
  for (const button of document.querySelectorAll("nav button")) {
    button.onclick = () => {
      store.category = button.dataset.category;
      for (const other of document.querySelectorAll("nav button")) {
        other.classList.toggle("active", other === button);
      }
      render();
    };
  }
  document.getElementById("openLibrary").onclick = () => send("sounds", "openLibrary", {});
});
