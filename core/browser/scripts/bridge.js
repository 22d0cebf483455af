// Main bridge, injected at document end into the top frame of the web application's
// pages. It reports the page's sign-in state and route ("authState"), captures logins
// typed by hand ("loginFormSubmitted"), routes printing and in-memory downloads to native
// code, and offers the login filler and probe that Quick Sign-In uses.
// Every step swallows its own errors: the page must work as if the bridge were absent.

if (!claimInstallation('__qdMacBridgeInstalled')) return;

function isLoginPath() {
  const path = String(window.location.pathname || '').toLowerCase();
  return path === '/login' || path === '/login/';
}

// ---- Sign-in state ------------------------------------------------------------------

function readSnapshot() {
  const snapshot = { isAuthenticated: false, userName: null, userEmail: null, logoutReason: null };
  const state = storedAuthState();
  if (state) {
    const user = state.user && typeof state.user === 'object' ? state.user : {};
    snapshot.isAuthenticated = !!state.isAuthenticated;
    snapshot.logoutReason = state.logoutReason || null;
    snapshot.userName = user.name || null;
    snapshot.userEmail = user.email || null;
  }
  snapshot.path = window.location.pathname || '/';
  snapshot.storedClientGroupId = null;
  try {
    const lowerPath = snapshot.path.toLowerCase();
    if (lowerPath.indexOf('/client/') === 0 || lowerPath.indexOf('/engage/') === 0) {
      snapshot.storedClientGroupId = String(window.localStorage.getItem('clientGroupId') || '').trim() || null;
    }
  } catch (e) {}
  snapshot.isDark = false;
  try {
    snapshot.isDark = document.documentElement.classList.contains('dark');
  } catch (e) {}
  snapshot.title = document.title || config.appName;
  return snapshot;
}

let lastSnapshotText = null;

function emitAuthState(force) {
  try {
    const snapshot = readSnapshot();
    const text = JSON.stringify(snapshot);
    if (!force && text === lastSnapshotText) return;
    lastSnapshotText = text;
    post('authState', snapshot);
  } catch (e) {}
}

function emitSoon() {
  setTimeout(function () {
    emitAuthState(false);
  }, 50);
}

try {
  ['pushState', 'replaceState'].forEach(function (name) {
    const previous = window.history[name];
    if (typeof previous !== 'function') return;
    window.history[name] = function () {
      const result = previous.apply(this, arguments);
      emitSoon();
      return result;
    };
  });
} catch (e) {}

try {
  window.addEventListener('popstate', emitSoon);
  // Raised only for writes from other tabs; the poll below catches this tab's own.
  window.addEventListener('storage', function () {
    emitAuthState(false);
  });
  new MutationObserver(function () {
    emitAuthState(false);
  }).observe(document.documentElement, { attributes: true, attributeFilter: ['class'] });
} catch (e) {}

setInterval(function () {
  emitAuthState(false);
}, 1000);
setTimeout(function () {
  emitAuthState(true);
}, 150);

// ---- Login form -----------------------------------------------------------------------

const passwordSelector =
  'input[type="password"], input[autocomplete="current-password"], input[name="password"], ' +
  'input[aria-label="Password" i]';
const emailSelector =
  'input[autocomplete="email"], input[name="email"], input[type="email"], input[aria-label="Email" i]';
const nonTextInputTypes = ['hidden', 'checkbox', 'radio', 'submit', 'button'];

function findLoginInputs(root) {
  const base = root || document;
  const password = base.querySelector(passwordSelector);
  const passwordForm = password ? password.closest('form') : null;
  const scope = passwordForm || base;
  let email = scope.querySelector(emailSelector);
  if (!email) {
    email =
      Array.prototype.find.call(scope.querySelectorAll('input'), function (input) {
        const type = (input.getAttribute('type') || 'text').toLowerCase();
        return input !== password && nonTextInputTypes.indexOf(type) < 0;
      }) || null;
  }
  const form = passwordForm || (email ? email.closest('form') : null) || document.querySelector('form');
  return { email: email, password: password, form: form };
}

window.__qdProgrammaticSubmit = false;

try {
  document.addEventListener(
    'submit',
    function (event) {
      try {
        if (window.__qdProgrammaticSubmit || !isLoginPath()) return;
        const inputs = findLoginInputs(event.target);
        if (!inputs.email || !inputs.password) return;
        const email = String(inputs.email.value || '').trim();
        const password = String(inputs.password.value || '');
        if (email && password) post('loginFormSubmitted', { email: email, password: password });
      } catch (e) {}
    },
    true
  );
} catch (e) {}

function fillInput(input, value) {
  try {
    input.focus();
    // The prototype's setter, so that the page's framework notices the new value.
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, value);
    ['input', 'change', 'blur'].forEach(function (name) {
      input.dispatchEvent(new Event(name, { bubbles: true }));
    });
  } catch (e) {}
}

window.__qdDesktopFillLogin = function (email, password) {
  if (!isLoginPath()) return { ok: false, reason: 'not_on_login' };
  const inputs = findLoginInputs(document);
  if (!inputs.email || !inputs.password) return { ok: false, reason: 'inputs_not_found' };
  fillInput(inputs.email, email);
  fillInput(inputs.password, password);
  try {
    const remember = document.querySelector('input[name="remember"][type="checkbox"], #checkbox-remember');
    if (remember && !remember.checked) remember.click();
  } catch (e) {}
  const submit = (inputs.form || document).querySelector('button[type="submit"]');
  window.__qdProgrammaticSubmit = true;
  setTimeout(function () {
    try {
      if (submit) submit.click();
      else if (inputs.form && typeof inputs.form.requestSubmit === 'function') inputs.form.requestSubmit();
      else if (inputs.form && typeof inputs.form.submit === 'function') inputs.form.submit();
    } catch (e) {}
    setTimeout(function () {
      window.__qdProgrammaticSubmit = false;
    }, 300);
  }, 90);
  return { ok: true };
};

window.__qdDesktopFindLoginInputs = function () {
  const inputs = findLoginInputs(document);
  return {
    hasEmail: !!inputs.email,
    hasPassword: !!inputs.password,
    hasSubmit: !!(inputs.form && inputs.form.querySelector('button[type="submit"]')),
  };
};

// ---- Printing and in-memory downloads --------------------------------------------------

window.print = function () {
  post('print');
};

function readBase64(blob) {
  return new Promise(function (resolve) {
    const reader = new FileReader();
    reader.onload = function () {
      const dataURL = String(reader.result || '');
      const comma = dataURL.indexOf(',');
      resolve(comma < 0 ? '' : dataURL.slice(comma + 1));
    };
    reader.onerror = function () {
      resolve('');
    };
    reader.readAsDataURL(blob);
  });
}

try {
  const previousClick = HTMLAnchorElement.prototype.click;
  // Only programmatic clicks come through here, which is how pages export generated files.
  HTMLAnchorElement.prototype.click = function () {
    const anchor = this;
    let address = '';
    try {
      if (anchor.hasAttribute('download')) address = anchor.getAttribute('href') || anchor.href || '';
    } catch (e) {}
    if (address.indexOf('blob:') !== 0) return previousClick.apply(anchor, arguments);

    const filename = anchor.getAttribute('download') || config.appName + '-Export';
    window
      .fetch(address)
      .then(function (response) {
        return response.blob();
      })
      .then(
        function (blob) {
          return readBase64(blob).then(function (base64) {
            if (!base64) return;
            post('downloadBlob', {
              filename: filename,
              mimeType: blob.type || 'application/octet-stream',
              base64: base64,
            });
          });
        },
        function () {
          try {
            previousClick.call(anchor);
          } catch (e) {}
        }
      )
      .catch(function () {});
  };
} catch (e) {}

// ---- Fallback transport ------------------------------------------------------------------

// Without the early bridge there is no watched traffic: the default API origin and the
// stored token serve, and answers pass unchanged.
if (window.__qdDesktopApiRequest === undefined) {
  window.__qdDesktopApiRequest = makeApiRequest({
    origin: function () {
      return config.defaultApiOrigin;
    },
    token: storedAccessToken,
    received: function (path, response, json) {
      return json;
    },
  });
}
