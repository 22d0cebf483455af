// Runs in the app's own script world, in the top frame only: hands the bridge's messages
// to the native handler together with the origin of the page that sent them. Native code
// reads nothing else from the page.
(function (config) {
  'use strict';
  if (window.top !== window) return;
  document.addEventListener(config.relayEvent, function (event) {
    try {
      if (typeof event.detail !== 'string') return;
      const handler = window.webkit.messageHandlers[config.handlerName];
      handler.postMessage({ origin: String(window.location.origin), message: JSON.parse(event.detail) });
    } catch (e) {}
  }, true);
})
