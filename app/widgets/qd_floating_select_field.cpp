/*
 * Keeps the choice and options in state_ and copies them to the screen through refresh(), which
 * also updates an open list. Opening builds a new list controller from that state and puts it in
 * the popover. Closing, whatever caused it, arrives at popoverClosed(), which resets the look and
 * releases the list later, from an idle callback. Only a pick made in the list raises
 * onSelectionChanged.
 */
#include "app/widgets/qd_floating_select_field.hpp"

#include <algorithm>

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"
#include "app/widgets/view_style_sheet.hpp"

namespace quendra {
namespace {

constexpr const char* styleSheet = R"css(
.qd-floating-field button.qd-select-hit {
  background: none; border: none; box-shadow: none; padding: 0; min-height: 0;
  border-radius: 12px;
}
.qd-floating-field .qd-select-value { color: @qd_primary_text; }
.qd-floating-field .qd-select-chevron { color: @qd_secondary_text; }
.qd-floating-field.highlighted .qd-select-chevron { color: #7A766C; }
.qd-floating-field.highlighted.dark .qd-select-chevron { color: #A19E95; }
)css";

// Keeps the list readable under a narrow field: a box 200 wide opens a list of 280, one 340 wide a
// list of 340.
constexpr double minimumListWidth = 280;

}  // namespace

QDFloatingSelectField::QDFloatingSelectField(const std::string& label, bool searchable,
                                             const std::string& searchPlaceholder)
    : Gtk::Box(Gtk::Orientation::VERTICAL),
      label_(label),
      searchable_(searchable),
      searchPlaceholder_(searchPlaceholder),
      frame_(label) {
    installViewStyleSheet(styleSheet);

    valueLabel_.add_css_class("qd-select-value");
    valueLabel_.set_xalign(0);
    valueLabel_.set_hexpand(true);
    valueLabel_.set_ellipsize(Pango::EllipsizeMode::END);
    valueLabel_.set_single_line_mode(true);
    valueLabel_.set_margin_start(14);
    BrandResources::setFont(valueLabel_, 13.5, Pango::Weight::MEDIUM);
    chevronView_.add_css_class("qd-select-chevron");
    chevronView_.set_size_request(13, 13);
    chevronView_.set_pixel_size(11);
    chevronView_.set_margin_end(12);
    setAccessibleLabel(chevronView_, "Choose");
    hitContent_.append(valueLabel_);
    hitContent_.append(chevronView_);

    hitButton_.add_css_class("qd-select-hit");
    hitButton_.set_has_frame(false);
    hitButton_.set_hexpand(true);
    hitButton_.set_child(hitContent_);
    hitButton_.signal_clicked().connect([this] { togglePopover(); });
    frame_.boxView().append(hitButton_);
    append(frame_);

    popover_.add_css_class("qd-select-popover");
    popover_.set_position(Gtk::PositionType::TOP);
    popover_.set_autohide(true);
    // The popover hangs on this box without being one of its laid-out children, so the destructor
    // has to unparent it by hand.
    popover_.set_parent(*this);
    popover_.signal_closed().connect([this] { popoverClosed(); });

    // The popover is a child of this box and not of the frame, so the frame's "dark" class does
    // not reach it.
    appearance_.onChanged = [this](bool dark) { setDarkClass(popover_, dark); };
    setDarkClass(popover_, AppearanceObserver::isDark());
    applyOpenStyle();
    refresh();
}

QDFloatingSelectField::~QDFloatingSelectField() {
    // The list is a member declared after the popover and so is destroyed before it; the popover
    // lets go of it first.
    popover_.unset_child();
    popover_.unparent();
}

void QDFloatingSelectField::setOptions(std::vector<QDSelectOption> options,
                                       std::optional<std::string> selectedId,
                                       bool preserveSelection) {
    state_.setOptions(std::move(options), std::move(selectedId), preserveSelection);
    refresh();
}

void QDFloatingSelectField::select(std::optional<std::string> id) {
    state_.select(std::move(id));
    refresh();
}

void QDFloatingSelectField::setLoading(bool loading) {
    state_.setLoading(loading);
    refresh();
}

void QDFloatingSelectField::togglePopover() {
    // Only asks the popover to close; isOpen_ and the look are reset in popoverClosed().
    if (isOpen_) {
        popover_.popdown();
        return;
    }
    // A list needs the field on screen to point at.
    if (!get_mapped()) return;
    // Called before the state is read, so options or a loading flag the owner sets right here are
    // already in the new list. Later ones reach it through refresh().
    if (onWillOpen) onWillOpen();

    const auto& box = frame_.boxView();
    const double width = std::max<double>(box.get_width(), minimumListWidth);
    listController_ = std::make_unique<QDSelectPopoverController>(
        state_.options(), state_.selectedId(), state_.isLoading(), searchable_, searchPlaceholder_,
        width);
    listController_->onSelect = [this](const QDSelectOption& option) { optionChosen(option); };
    listController_->onCancel = [this] { popover_.popdown(); };
    // After a quick reopening the previous list may still sit here, because its idle release has
    // not run yet.
    if (popover_.get_child()) popover_.unset_child();
    popover_.set_child(*listController_);

    // Point at the box, not at the label floating above it.
    Gdk::Rectangle target(0, QDFloatingFieldFrame::boxTop, std::max(get_width(), 1),
                          std::max(get_height() - QDFloatingFieldFrame::boxTop, 1));
    // The rectangle is in this box's coordinates: a field 300 by 50 gives 300 by 43, starting at y
    // 7. The lower bound of 1 keeps it from being empty.
    popover_.set_pointing_to(target);
    isOpen_ = true;
    applyOpenStyle();
    popover_.popup();
    listController_->focusSearch();
}

void QDFloatingSelectField::size_allocate_vfunc(int width, int height, int baseline) {
    // The base class allocates first, so the popover is placed against the new geometry.
    Gtk::Box::size_allocate_vfunc(width, height, baseline);
    // An open list follows the field when the field moves or changes size.
    if (popover_.get_visible()) popover_.present();
}

void QDFloatingSelectField::refresh() {
    valueLabel_.set_text(state_.valueText());
    setAccessibleLabel(hitButton_, label_ + ": " + state_.valueText());
    // Set only while the list is open; popoverClosed() empties it at once, so a list on its way
    // out gets no more updates.
    if (listController_) {
        listController_->update(state_.options(), state_.selectedId(), state_.isLoading());
    }
}

// Also run from the constructor, to give the closed field its first label style and chevron. The
// label changes without animation, and a chevron the table lacks becomes an empty icon name.
void QDFloatingSelectField::applyOpenStyle() {
    frame_.setHighlighted(isOpen_);
    frame_.applyLabelStyle(FloatingLabelStyle::floating(isOpen_), false);
    chevronView_.set_from_icon_name(
        IconNames::themeIconName(isOpen_ ? "chevron.up" : "chevron.down").value_or(""));
}

void QDFloatingSelectField::optionChosen(const QDSelectOption& option) {
    // The option belongs to the list, which closing the popover releases.
    const auto id = option.id;
    state_.select(id);
    refresh();
    popover_.popdown();
    // Comes last, so an owner that reads selectedId() or calls setOptions() from the callback
    // finds the new choice already stored.
    if (onSelectionChanged) onSelectionChanged(id);
}

void QDFloatingSelectField::popoverClosed() {
    isOpen_ = false;
    // The list may be closing from inside one of its own handlers (a row click, Return);
    // it is released once that has returned.
    std::shared_ptr<QDSelectPopoverController> closedList = std::move(listController_);
    // The callback shares ownership of the list, which keeps it alive until then. track_obj drops
    // the callback if the field is destroyed first.
    Glib::signal_idle().connect_once(sigc::track_obj(
        [this, closedList] {
            // If the field was opened again in the meantime, the child is the newer list and must
            // stay.
            if (popover_.get_child() == closedList.get()) popover_.unset_child();
        },
        *this));
    applyOpenStyle();
}

}  // namespace quendra
