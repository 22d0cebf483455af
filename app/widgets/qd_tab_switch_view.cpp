/*
 * Builds one button per title and keeps a single selected index that the look is derived from. A
 * click stores the index, restyles the buttons and then reports it. setSelectedIndex only stores
 * it, so the caller follows with applyStyle to make the change visible. Light and dark colours
 * hang on a class on the track, switched by the appearance observer without touching the buttons.
 */
#include "app/widgets/qd_tab_switch_view.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"

namespace quendra {
namespace {

constexpr const char* styleSheet = R"css(
.qd-tab-switch { background-color: #E5E5E3; border-radius: 12px; padding: 3px; }
.qd-tab-switch.dark { background-color: #2D2D2D; }
.qd-tab-switch button.qd-tab {
  background: none; border: none; box-shadow: none; border-radius: 9px;
  min-height: 28px; padding: 0 6px; color: #555555; transition: none;
}
.qd-tab-switch.dark button.qd-tab { color: #BBBBBB; }
.qd-tab-switch button.qd-tab.selected { background-color: #FFFFFF; color: #1C1C1C; }
.qd-tab-switch.dark button.qd-tab.selected { background-color: #1C1C1C; color: #DEDDDB; }
)css";

constexpr double titleSize = 12.5;

}  // namespace

QDTabSwitchView::QDTabSwitchView(std::vector<std::string> titles)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4) {
    installViewStyleSheet(styleSheet);
    add_css_class("qd-tab-switch");
    set_homogeneous(true);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_unique<Gtk::Button>();
        button->add_css_class("qd-tab");
        button->set_has_frame(false);
        button->set_hexpand(true);
        auto* label = Gtk::make_managed<Gtk::Label>(titles[i]);
        label->set_ellipsize(Pango::EllipsizeMode::END);
        button->set_child(*label);
        setAccessibleLabel(*button, titles[i]);
        const int index = static_cast<int>(i);
        // Captures the index by value, since the loop variable is gone by the time of a click.
        button->signal_clicked().connect([this, index] { buttonClicked(index); });
        append(*button);
        // Moving the pointer does not move the button, so the reference the box was just given
        // stays good. buttons_ keeps the widget for button() and count().
        buttons_.push_back(std::move(button));
    }
    appearance_.onChanged = [this](bool dark) { setDarkClass(*this, dark); };
    // The callback covers later changes; the appearance at construction has to be applied by hand.
    setDarkClass(*this, AppearanceObserver::isDark());
    applyStyle();
}

void QDTabSwitchView::setSelectedIndex(int index) {
    if (index < 0 || index >= count()) return;
    selectedIndex_ = index;
}

void QDTabSwitchView::applyStyle() {
    for (int i = 0; i < count(); ++i) {
        auto& tab = button(i);
        const bool selected = i == selectedIndex_;
        if (selected) {
            tab.add_css_class("selected");
        } else {
            tab.remove_css_class("selected");
        }
        // The weight is set on the label itself, bold for the selected tab, beside the colours
        // from the class.
        if (auto* label = dynamic_cast<Gtk::Label*>(tab.get_child())) {
            BrandResources::setFont(*label, titleSize,
                                    selected ? Pango::Weight::BOLD : Pango::Weight::MEDIUM);
        }
    }
}

void QDTabSwitchView::buttonClicked(int index) {
    // Leaves both the selection and the look as they were.
    if (!isEnabled_) return;
    selectedIndex_ = index;
    // Restyled before the callback, so the owner finds index and look already in agreement.
    // Clicking the selected tab reports it again.
    applyStyle();
    if (onSelectionChanged) onSelectionChanged(selectedIndex_);
}

}  // namespace quendra
