// Shared by every page of the three demo sites: the theme switch.
(function () {
  "use strict";

  const storageKey = "demo-theme";

  function applyTheme(theme) {
    document.documentElement.classList.toggle("dark", theme === "dark");
  }

  const requested = new URLSearchParams(location.search).get("theme");
  applyTheme(requested || localStorage.getItem(storageKey));

  document.addEventListener("DOMContentLoaded", function () {
    const toggle = document.getElementById("theme-toggle");
    if (!toggle) return;
    toggle.addEventListener("click", function () {
      const theme = document.documentElement.classList.contains("dark") ? "light" : "dark";
      localStorage.setItem(storageKey, theme);
      applyTheme(theme);
    });
  });
})();
