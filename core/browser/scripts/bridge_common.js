// Helpers shared by both bridge scripts. Each script is this text followed by its own
// body, wrapped in `(function (config) { 'use strict'; ... })(<configuration>);`, where the
// configuration carries handlerName, host, defaultApiOrigin, apiOriginPattern and appName.
// Only function declarations belong here: nothing may run before a script's guard.

// Messages go to the relay of the app's own script world as JSON text in a document
// event: the page's world has no message handler, and a frame of another origin has
// another document, so it cannot reach the relay at all.
function post(type, payload) {
  try {
    const detail = JSON.stringify(Object.assign({ type: type }, payload || {}));
    document.dispatchEvent(new CustomEvent(config.relayEvent, { detail: detail }));
  } catch (e) {}
}

// The guard runs once per page: a second copy of a script, or a page on another host,
// stops here.
function claimInstallation(guardName) {
  try {
    if (window[guardName]) return false;
    if (String(window.location.hostname || '').toLowerCase() !== config.host) return false;
    window[guardName] = true;
    return true;
  } catch (e) {
    return false;
  }
}

// The `state` of the web application's persisted sign-in store, or null.
function storedAuthState() {
  try {
    const raw = window.localStorage.getItem('auth-storage');
    const parsed = raw ? JSON.parse(raw) : null;
    return parsed && typeof parsed.state === 'object' ? parsed.state : null;
  } catch (e) {
    return null;
  }
}

function storedAccessToken() {
  const state = storedAuthState();
  return state && state.accessToken ? String(state.accessToken) : null;
}

function failureMessage(error) {
  try {
    return error && error.message ? String(error.message) : String(error);
  } catch (e) {
    return 'error';
  }
}

function parseJSONOrNull(text) {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch (e) {
    return null;
  }
}

// Builds `__qdDesktopApiRequest`. `transport.origin()` and `transport.token()` are read per
// request; `transport.received(path, response, json)` may rewrite the parsed answer.
function makeApiRequest(transport) {
  return function (requestId, method, path, bodyObj) {
    const token = transport.token();
    if (!token) {
      post('apiResponse', { requestId: requestId, ok: false, status: 401, error: 'waiting_for_token' });
      return;
    }
    const verb = method || 'GET';
    const options = {
      method: verb,
      credentials: 'include',
      headers: {
        'Content-Type': 'application/json',
        'X-Requested-With': 'Quendra',
        Authorization: 'Bearer ' + token,
      },
    };
    if (bodyObj !== null && bodyObj !== undefined && verb !== 'GET') options.body = JSON.stringify(bodyObj);

    const answered = new Promise(function (resolve) {
      // Through the page's fetch, so that a replaced fetch sees the request too.
      resolve(window.fetch(transport.origin() + path, options));
    }).then(function (response) {
      return response.text().then(function (text) {
        return { response: response, text: text };
      });
    });
    answered.then(
      function (answer) {
        let json = parseJSONOrNull(answer.text);
        try {
          json = transport.received(path, answer.response, json);
        } catch (e) {}
        post('apiResponse', {
          requestId: requestId,
          ok: !!answer.response.ok,
          status: answer.response.status,
          body: json,
          rawText: json === null ? answer.text : null,
        });
      },
      function (error) {
        post('apiResponse', { requestId: requestId, ok: false, status: 0, error: failureMessage(error) });
      }
    );
  };
}
