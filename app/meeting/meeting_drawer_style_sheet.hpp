#pragma once

namespace quendra {

// The meeting drawer's colours, cards and type, light and dark.
inline constexpr const char* meetingDrawerStyleSheet = R"css(
.qd-meeting-drawer { background-color: #F6F6F6; }
.qd-meeting-drawer.dark { background-color: #181818; }
.qd-meeting-drawer .qd-drawer-hairline { background-color: #E8E8E8; min-width: 1px; }
.qd-meeting-drawer.dark .qd-drawer-hairline { background-color: alpha(#DEDDDB, 0.14); }
.qd-meeting-drawer .qd-drawer-card {
  background-color: #FFFFFF; border: 1px solid #E8E8E8; border-radius: 16px;
  padding: 12px 14px 12px 14px;
}
.qd-meeting-drawer.dark .qd-drawer-card {
  background-color: #1C1C1C; border-color: alpha(#DEDDDB, 0.14);
}
.qd-meeting-drawer .qd-drawer-primary { color: #1C1C1C; }
.qd-meeting-drawer.dark .qd-drawer-primary { color: #DEDDDB; }
.qd-meeting-drawer .qd-drawer-secondary { color: #555555; }
.qd-meeting-drawer.dark .qd-drawer-secondary { color: #BBBBBB; }
.qd-meeting-drawer .qd-drawer-placeholder { color: alpha(#555555, 0.75); }
.qd-meeting-drawer.dark .qd-drawer-placeholder { color: alpha(#BBBBBB, 0.75); }
.qd-meeting-drawer .qd-drawer-dot {
  min-width: 9px; min-height: 9px; border-radius: 9999px; background-color: #A19E95;
}
.qd-meeting-drawer .qd-drawer-dot.recording { background-color: #CF5F47; }
.qd-meeting-drawer.dark .qd-drawer-dot.recording { background-color: #FF867C; }
.qd-meeting-drawer .qd-drawer-dot.paused { background-color: #D8AF65; }
.qd-meeting-drawer.dark .qd-drawer-dot.paused { background-color: alpha(#E2C97A, 0.60); }
.qd-meeting-drawer .qd-drawer-dot.finished { background-color: #32825A; }
.qd-meeting-drawer.dark .qd-drawer-dot.finished { background-color: #7BB661; }
.qd-meeting-drawer .qd-drawer-consent {
  background-color: #F8F3EB; border: 1px solid #D8AF65; border-radius: 12px;
  padding: 9px 12px 9px 12px;
}
.qd-meeting-drawer.dark .qd-drawer-consent {
  background-color: alpha(#E2C97A, 0.15); border-color: alpha(#E2C97A, 0.60);
}
.qd-meeting-drawer .qd-drawer-consent image { color: #8F6924; }
.qd-meeting-drawer.dark .qd-drawer-consent image { color: #E2C97A; }
.qd-meeting-drawer .qd-drawer-notice {
  background-color: alpha(#CF5F47, 0.10); border: 1px solid #CF5F47; border-radius: 12px;
  padding: 10px 12px 10px 12px;
}
.qd-meeting-drawer.dark .qd-drawer-notice {
  background-color: alpha(#FF867C, 0.18); border-color: #FF867C;
}
.qd-meeting-drawer textview.qd-drawer-text, .qd-meeting-drawer textview.qd-drawer-text text {
  background-color: transparent;
}
.qd-meeting-drawer scrolledwindow.qd-drawer-text-scroll { background-color: transparent; }
.qd-meeting-drawer .qd-drawer-notes text { color: #1C1C1C; caret-color: #1C1C1C; }
.qd-meeting-drawer.dark .qd-drawer-notes text { color: #DEDDDB; caret-color: #DEDDDB; }
.qd-meeting-drawer .qd-drawer-status.progress { color: #555555; }
.qd-meeting-drawer.dark .qd-drawer-status.progress { color: #BBBBBB; }
.qd-meeting-drawer .qd-drawer-status.success { color: #32825A; }
.qd-meeting-drawer.dark .qd-drawer-status.success { color: #7BB661; }
.qd-meeting-drawer .qd-drawer-status.error { color: #8D1900; }
/* Two titled pills with icons share a row: narrower sides let both fit the drawer. */
.qd-meeting-drawer button.qd-pill.qd-drawer-half-width { padding-left: 6px; padding-right: 6px; }
.qd-meeting-drawer.dark .qd-drawer-status.error { color: #FF867C; }
)css";

}  // namespace quendra
