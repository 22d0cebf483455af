#pragma once

// The part of polkit's authority that the user check calls, for stand-in authorities.
namespace quendra::testing {

inline constexpr const char* polkitAuthorityXml =
    R"xml(<node><interface name="org.freedesktop.PolicyKit1.Authority">
  <method name="CheckAuthorization">
    <arg type="(sa{sv})" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{ss}" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="(bba{ss})" direction="out"/>
  </method></interface></node>)xml";

}  // namespace quendra::testing
