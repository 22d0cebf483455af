// The web application's sign-in store, as the demo pages keep it: the persisted store in
// local storage under "auth-storage", whose `state` holds the token, the signed-in flag,
// the user and the reason of the last sign-out.
(function () {
  "use strict";

  const storageKey = "auth-storage";

  function readState() {
    try {
      const stored = JSON.parse(localStorage.getItem(storageKey) || "null");
      return stored && typeof stored.state === "object" && stored.state ? stored.state : {};
    } catch (e) {
      return {};
    }
  }

  function writeState(state) {
    localStorage.setItem(storageKey, JSON.stringify({ state: state, version: 0 }));
  }

  function signedIn(accessToken, user) {
    writeState({ accessToken: accessToken, isAuthenticated: true, user: user, logoutReason: null });
  }

  function replaceToken(accessToken) {
    const state = readState();
    state.accessToken = accessToken;
    writeState(state);
  }

  // Ends the session on the server, keeps the reason the page gives, and goes to the login.
  function signOut(reason) {
    const token = readState().accessToken;
    const done = function () {
      writeState({ accessToken: null, isAuthenticated: false, user: null, logoutReason: reason });
      location.assign("/login");
    };
    fetch("/api/auth/logout", {
      method: "POST",
      headers: token ? { Authorization: "Bearer " + token } : {},
    }).then(done, done);
  }

  // What a signed-in page of the web application does first: ask the API who is signed in,
  // with the stored token. A token the server no longer accepts ends the session.
  function loadProfile(onProfile) {
    const state = readState();
    if (!state.isAuthenticated) return;
    const request = new XMLHttpRequest();
    request.open("GET", "/api/auth/me");
    request.setRequestHeader("Authorization", "Bearer " + (state.accessToken || ""));
    request.onload = function () {
      if (request.status === 401) {
        signOut("session_expired");
      } else if (request.status === 200 && onProfile) {
        onProfile(JSON.parse(request.responseText).data);
      }
    };
    request.send();
  }

  window.demoSession = {
    state: readState,
    signedIn: signedIn,
    replaceToken: replaceToken,
    signOut: signOut,
    loadProfile: loadProfile,
  };
})();
