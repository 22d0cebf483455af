// Start-up probe, loaded by the start page only when the server's startupMarks switch is
// on: reports, on the wall clock, the first frame painted with content and the load event,
// the same way in every browser.
(function () {
  "use strict";

  function report(point) {
    const at = performance.timeOrigin + performance.now();
    const url = "/__demo/startup-mark?point=" + point + "&at=" + at.toFixed(1);
    fetch(url, { cache: "no-store", keepalive: true }).catch(function () {});
  }

  // At the start of the frame after the first contentful paint, so that paint is on
  // screen; without paint timing, the frame after the first one of the parsed document.
  let painted = false;
  function firstPaint(frames) {
    if (painted) return;
    painted = true;
    (function next(left) {
      requestAnimationFrame(function () { left > 1 ? next(left - 1) : report("first-paint"); });
    })(frames);
  }

  const supported = (PerformanceObserver.supportedEntryTypes || []).indexOf("paint") >= 0;
  if (supported) {
    new PerformanceObserver(function (list) {
      if (list.getEntriesByName("first-contentful-paint").length) firstPaint(1);
    }).observe({ type: "paint", buffered: true });
  } else {
    document.addEventListener("DOMContentLoaded", function () { firstPaint(2); });
  }
  window.addEventListener("load", function () { report("load"); });
})();
