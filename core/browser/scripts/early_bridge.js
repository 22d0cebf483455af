// Early bridge, injected at document start into the top frame of the web application's
// pages. It learns the signed-in user's bearer token and the API origin from the page's
// own API traffic, and carries API requests for native code (`__qdDesktopApiRequest`).
// Every step swallows its own errors: the page must work as if the bridge were absent.

if (!claimInstallation('__qdMacEarlyBridgeInstalled')) return;

const apiOriginPattern = new RegExp(config.apiOriginPattern, 'i');
let heldToken = null;
let apiOrigin = config.defaultApiOrigin;

function originOf(address) {
  try {
    return new URL(address, window.location.origin).origin;
  } catch (e) {
    return null;
  }
}

function recordOrigin(address) {
  if (typeof address !== 'string' || !address) return;
  const origin = originOf(address);
  if (origin && apiOriginPattern.test(origin)) apiOrigin = origin;
}

// An Authorization header is trusted when its request stays on the page's own origin or
// goes to an API origin. A leading "/" alone is not enough: "//host/" and "/\host/" are
// addresses on other hosts.
function isTrustedTarget(address) {
  if (!address) return true;
  const origin = originOf(address);
  if (!origin) return false;
  if (address.charAt(0) === '/' && origin === window.location.origin) return true;
  return apiOriginPattern.test(origin);
}

function storeToken(token) {
  const hadToken = !!heldToken;
  heldToken = token;
  if (!hadToken) post('authTokenReady', { hasToken: true });
}

function recordBearer(value) {
  try {
    if (typeof value !== 'string' || !value) return;
    const match = /^Bearer\s+([\s\S]+)$/i.exec(value.trim());
    const token = match ? match[1].trim() : '';
    if (token) storeToken(token);
  } catch (e) {}
}

function authorizationHeader(headers) {
  try {
    if (typeof window.Headers === 'function' && headers instanceof window.Headers) {
      return headers.get('Authorization');
    }
    if (typeof headers === 'object') return headers.Authorization || headers.authorization;
  } catch (e) {}
  return null;
}

function addressOf(input) {
  if (typeof input === 'string') return input;
  if (typeof window.URL === 'function' && input instanceof window.URL) return input.href;
  return (input && input.url) || '';
}

try {
  window.addEventListener('session:token-refreshed', function (event) {
    try {
      const token = event.detail && event.detail.token;
      const text = token === null || token === undefined ? '' : String(token).trim();
      if (text) storeToken(text);
    } catch (e) {}
  });
} catch (e) {}

try {
  const requestPrototype = window.XMLHttpRequest.prototype;
  const previousOpen = requestPrototype.open;
  requestPrototype.open = function (method, url) {
    try {
      this.__qdTargetUrl = String(url);
      recordOrigin(this.__qdTargetUrl);
    } catch (e) {}
    return previousOpen.apply(this, arguments);
  };
  const previousSetRequestHeader = requestPrototype.setRequestHeader;
  requestPrototype.setRequestHeader = function (name, value) {
    try {
      if (String(name).toLowerCase() === 'authorization' && isTrustedTarget(this.__qdTargetUrl)) {
        recordBearer(value);
      }
    } catch (e) {}
    return previousSetRequestHeader.apply(this, arguments);
  };
} catch (e) {}

try {
  if (typeof window.fetch === 'function') {
    const previousFetch = window.fetch;
    window.fetch = function (input, init) {
      try {
        const address = addressOf(input);
        recordOrigin(address);
        // Headers carried only by a Request passed as `input` are not examined.
        if (isTrustedTarget(address) && init && init.headers) recordBearer(authorizationHeader(init.headers));
      } catch (e) {}
      return previousFetch.apply(window, arguments);
    };
  }
} catch (e) {}

// Keeps only the id and name of each client group, so that the full list's embedded
// images never cross to native code; the first row of an id wins.
function compactClientList(list) {
  const seen = new Set();
  const data = [];
  for (const row of list) {
    const record = row && typeof row.dataList === 'object' && row.dataList ? row.dataList : row;
    if (!record) continue;
    const id = String(record.clientGroupId || record.id || record.idGroup || '').trim();
    const name = String(record.clientGroupDisplayName || record.clientName || record.displayName || 'Client').trim();
    if (!id || seen.has(id)) continue;
    seen.add(id);
    data.push({ id: id, name: name || 'Client' });
  }
  return { success: true, data: data };
}

window.__qdDesktopApiRequest = makeApiRequest({
  origin: function () {
    return apiOrigin;
  },
  token: function () {
    return heldToken || storedAccessToken();
  },
  received: function (path, response, json) {
    // A rejected token is forgotten; the next one the page uses is announced again.
    if (response.status === 401) heldToken = null;
    const isClientList =
      response.ok && json && json.success === true && Array.isArray(json.data) &&
      String(path).indexOf('/api/clients/getAllClients') === 0;
    return isClientList ? compactClientList(json.data) : json;
  },
});
