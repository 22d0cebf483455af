/*
 * Builds the meeting drawer's widget tree once and then keeps it in step with the recorder, the
 * lookups and the upload. State comes in through render, renderTranscript, the option setters and
 * the upload setters; what the user does goes out through optional callbacks, passed on by raise.
 * Three members carry state between calls: shownLook_ is the last presentation drawn, selection_
 * holds the client and template choice, and transcriptDocument_ tracks what the transcript buffer
 * contains. Whatever changes the client choice or the upload state ends with updateSendControls,
 * which derives the consent box and the send button afresh. The transcript's text tags must exist
 * before the transcript is rendered or colours are applied.
 */
#include "app/meeting/meeting_drawer_view.hpp"

#include <array>
#include <utility>

#include "app/meeting/meeting_drawer_style_sheet.hpp"
#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"
#include "app/widgets/view_style_sheet.hpp"
#include "core/meeting/meeting_drawer_post_upload_row.hpp"
#include "core/meeting/meeting_drawer_presentation.hpp"
#include "core/meeting/meeting_drawer_send_controls.hpp"
#include "platform/speech/pulse_audio_capture_engine.hpp"

namespace quendra {
namespace {

// Order matters: render indexes this with the dot colour's enum value less one, as the neutral dot
// has no class.
constexpr std::array dotClasses{"recording", "paused", "finished"};
// Order matters: showUploadStatus indexes this directly with the status's tone.
constexpr std::array statusClasses{"progress", "success", "error"};

// Titles of the first entry in each picker, the one whose id is empty: picking it means "no client
// group" or "no template".
constexpr const char* assignLaterTitle = "Assign later (Meetings Inbox)";
constexpr const char* practiceDefaultTitle = "Practice default (Meeting notes)";

// Takes channels of 0 to 255, while GDK wants fractions: 222 becomes about 0.87. The colour is
// opaque.
Gdk::RGBA rgb(int red, int green, int blue) {
    Gdk::RGBA colour;
    colour.set_rgba(red / 255.0, green / 255.0, blue / 255.0, 1.0);
    return colour;
}

// Text tags take colours as properties rather than style classes, so this repeats the style
// sheet's qd-drawer-primary: #DEDDDB is 222, 221, 219 and #1C1C1C is 28, 28, 28. Change both
// together.
Gdk::RGBA primaryText(bool dark) {
    return dark ? rgb(222, 221, 219) : rgb(28, 28, 28);
}

// The counterpart of qd-drawer-secondary in the style sheet: #BBBBBB is 187 and #555555 is 85 in
// each channel.
Gdk::RGBA secondaryText(bool dark) {
    return dark ? rgb(187, 187, 187) : rgb(85, 85, 85);
}

// The Adviser's colour: the label in the transcript and the microphone's meter.
Gdk::RGBA adviserColour(bool dark) {
    return dark ? rgb(161, 158, 149) : rgb(122, 118, 108);
}

Gdk::RGBA clientMeterColour(bool dark) {
    return dark ? rgb(95, 168, 169) : rgb(61, 122, 123);
}

// The notes editor's text is the brand face; the view's font can only come from the style
// sheet, so the family the brand resources chose is written into a rule of its own.
const char* notesFontStyleSheet() {
    // Static, so the text is built on the first call and the pointer returned below stays valid
    // after the function ends.
    static const std::string sheet = [] {
        const Pango::FontDescription font = BrandResources::font(14.5, Pango::Weight::NORMAL);
        return ".qd-meeting-drawer .qd-drawer-notes { font-family: \"" + font.get_family() +
               "\"; font-size: 14.5px; font-weight: normal; }";
    }();
    return sheet.c_str();
}

// Digits of one width, so the times of the transcript line up.
Pango::FontDescription timestampFont() {
    // The family used when there is no default settings object, which is the case without a
    // display.
    Glib::ustring name = "Sans";
    if (auto settings = Gtk::Settings::get_default()) {
        name = settings->property_gtk_font_name().get_value();
    }
    Pango::FontDescription font(name);
    // An absolute size is in Pango units, 1024 to a pixel, so this is 11 pixels. It replaces
    // whatever size came with the desktop's font name.
    font.set_absolute_size(11 * PANGO_SCALE);
    font.set_weight(Pango::Weight::MEDIUM);
    return font;
}

// An icon button has no text of its own, so the accessible label is what a screen reader can
// announce; the tooltip may word it differently.
void setUpIconButton(Gtk::Button& button, const char* symbolName, const char* label,
                     const char* tooltip) {
    button.set_icon_name(IconNames::themeIconName(symbolName).value_or(""));
    button.set_has_frame(false);
    button.add_css_class("qd-drawer-secondary");
    button.set_tooltip_text(tooltip);
    button.set_valign(Gtk::Align::CENTER);
    setAccessibleLabel(button, label);
}

// The horizontal alignment matters once a label is given more width than its text: without it the
// text would sit in the middle.
void setUpLabel(Gtk::Label& label, double size, Pango::Weight weight, const char* colourClass) {
    BrandResources::setFont(label, size, weight);
    label.add_css_class(colourClass);
    label.set_xalign(0);
}

void setUpTextView(Gtk::TextView& view, Gtk::ScrolledWindow& scroll) {
    view.add_css_class("qd-drawer-text");
    view.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    view.set_left_margin(4);
    view.set_right_margin(4);
    view.set_top_margin(6);
    view.set_bottom_margin(6);
    scroll.add_css_class("qd-drawer-text-scroll");
    // There is no sideways scrolling: the view wraps by word and, for a word wider than the
    // drawer, by character.
    scroll.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroll.set_has_frame(false);
    scroll.set_child(view);
}

// Calling an empty std::function throws, so a callback that nobody has set is skipped here. Every
// event the drawer reports goes through this.
template <class Callback, class... Arguments>
void raise(const Callback& callback, Arguments&&... arguments) {
    if (callback) callback(std::forward<Arguments>(arguments)...);
}

}  // namespace

// The order of the steps counts. The sections are built before their fields are wired, and the
// tags are created before the first renderTranscript and applyAppearance, which look them up with
// at() and would throw on a missing one.
MeetingDrawerView::MeetingDrawerView()
    : Gtk::Box(Gtk::Orientation::HORIZONTAL),
      adviserMeter_(adviserColour),
      clientMeter_(clientMeterColour) {
    installViewStyleSheet(meetingDrawerStyleSheet);
    installViewStyleSheet(notesFontStyleSheet());
    add_css_class("qd-meeting-drawer");

    hairline_.add_css_class("qd-drawer-hairline");
    hairline_.set_size_request(1, -1);
    content_.set_margin(14);
    // What the drawer shows never asks for room: the window gives it its width, and a
    // window too short for it scrolls the drawer instead of growing. The page beside it
    // keeps its place whatever the meeting's state or notice.
    contentScroll_.set_policy(Gtk::PolicyType::EXTERNAL, Gtk::PolicyType::AUTOMATIC);
    contentScroll_.set_hexpand(true);
    contentScroll_.set_vexpand(true);
    contentScroll_.set_child(content_);
    append(hairline_);
    append(contentScroll_);

    buildHeader();
    buildControlsCard();
    buildNotesCard();
    buildExportCard();
    wireFields();
    createTranscriptTags();

    rebuildClientOptions();
    rebuildTemplateOptions();
    // Rendering an empty transcript makes the document and the buffer start from the same state,
    // on which all later edits build.
    renderTranscript({}, {});
    updateNotesPanes();
    updateSendControls();
    // Later changes of light and dark arrive through the observer; the direct call below sets the
    // colours for the first showing.
    appearance_.onChanged = [this](bool dark) { applyAppearance(dark); };
    applyAppearance(AppearanceObserver::isDark());
}

// The idle callback holds a plain `this`, which sigc++ cannot track through a lambda. Left
// connected, it could run on a destroyed view.
MeetingDrawerView::~MeetingDrawerView() {
    pendingScroll_.disconnect();
}

void MeetingDrawerView::buildHeader() {
    headerDot_.add_css_class("qd-drawer-dot");
    headerDot_.set_size_request(9, 9);
    headerDot_.set_valign(Gtk::Align::CENTER);
    setUpLabel(statusLabel_, 16, Pango::Weight::BOLD, "qd-drawer-primary");
    // The spacer takes all the spare width, which pushes the two buttons to the far end of the
    // header.
    headerSpacer_.set_hexpand(true);
    setUpIconButton(collapseButton_, "rectangle.righthalf.inset.filled.arrow.right", "Collapse",
                    "Collapse to floating pill");
    collapseButton_.signal_clicked().connect([this] { raise(onCollapseTapped); });
    setUpIconButton(closeButton_, "xmark", "Close", "Hide Meeting Panel");
    closeButton_.signal_clicked().connect([this] { raise(onCloseTapped); });

    header_.set_valign(Gtk::Align::CENTER);
    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{
             &headerDot_, &statusLabel_, &headerSpacer_, &collapseButton_, &closeButton_}) {
        header_.append(*child);
    }
    content_.append(header_);
}

void MeetingDrawerView::buildControlsCard() {
    controlsCard_.add_css_class("qd-drawer-card");

    consentBanner_.add_css_class("qd-drawer-consent");
    consentIcon_.set_from_icon_name(
        IconNames::themeIconName("exclamationmark.triangle").value_or(""));
    consentIcon_.set_valign(Gtk::Align::START);
    setAccessibleLabel(consentIcon_, "Consent");
    setUpLabel(consentLabel_, 12.5, Pango::Weight::MEDIUM, "qd-drawer-primary");
    consentLabel_.set_wrap(true);
    consentLabel_.set_max_width_chars(48);
    consentLabel_.set_hexpand(true);
    consentBanner_.append(consentIcon_);
    consentBanner_.append(consentLabel_);

    noticeBanner_.add_css_class("qd-drawer-notice");
    // Hidden until showNotice has a text to show.
    noticeBanner_.set_visible(false);
    setUpLabel(noticeLabel_, 12.5, Pango::Weight::NORMAL, "qd-drawer-primary");
    noticeLabel_.set_wrap(true);
    noticeSettingsButton_.set_size_request(152, 28);
    noticeSettingsButton_.set_halign(Gtk::Align::START);
    noticeSettingsButton_.signal_clicked().connect([this] { openAudioSettings(); });
    noticeBanner_.append(noticeLabel_);
    noticeBanner_.append(noticeSettingsButton_);

    // Equal shares go to the visible children, so when the client's group is hidden the Adviser's
    // meter takes the whole row.
    metersRow_.set_homogeneous(true);
    for (auto [group, label, meter] :
         {std::tuple{&adviserMeterGroup_, &youLabel_, &adviserMeter_},
          std::tuple{&clientMeterGroup_, &meetLabel_, &clientMeter_}}) {
        setUpLabel(*label, 12, Pango::Weight::MEDIUM, "qd-drawer-secondary");
        meter->set_size_request(-1, 12);
        meter->set_hexpand(true);
        meter->set_valign(Gtk::Align::CENTER);
        // A meter is only drawn, so its accessible name is made from the label beside it: a label
        // "X" gives "X level".
        setAccessibleLabel(*meter, label->get_text() + " level");
        group->append(*label);
        group->append(*meter);
        metersRow_.append(*group);
    }

    startButton_.set_size_request(-1, 38);
    startButton_.set_hexpand(true);
    startButton_.signal_clicked().connect([this] { handleStart(); });
    pauseButton_.set_size_request(-1, 36);
    pauseButton_.set_hexpand(true);
    // Pause and Stop start out hidden and share the row with Start; render then decides from the
    // recorder's state which of the three are shown.
    pauseButton_.set_visible(false);
    pauseButton_.signal_clicked().connect([this] { raise(onPauseToggleTapped); });
    stopButton_.set_size_request(104, 36);
    stopButton_.set_visible(false);
    stopButton_.signal_clicked().connect([this] { raise(onStopTapped); });
    for (QDPillButton* button : {&startButton_, &pauseButton_, &stopButton_}) {
        buttonsRow_.append(*button);
    }

    setUpLabel(localeBadge_, 11.5, Pango::Weight::NORMAL, "qd-drawer-secondary");
    localeBadge_.set_halign(Gtk::Align::START);

    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{
             &titleField_, &clientSelect_, &templateSelect_, &modeSwitch_, &consentBanner_,
             &noticeBanner_, &metersRow_, &buttonsRow_, &localeBadge_}) {
        controlsCard_.append(*child);
    }
    content_.append(controlsCard_);
}

void MeetingDrawerView::buildNotesCard() {
    notesCard_.add_css_class("qd-drawer-card");
    notesCard_.set_vexpand(true);

    setUpTextView(notesTextView_, notesScroll_);
    notesTextView_.add_css_class("qd-drawer-notes");
    setAccessibleLabel(notesTextView_, "Meeting notes");
    // Tab goes on to the next control, as from every other field: a tab character means
    // nothing in a File Note, and a keyboard user would be held in the notes.
    notesTextView_.set_accepts_tab(false);
    setUpTextView(transcriptTextView_, transcriptScroll_);
    transcriptTextView_.set_editable(false);
    setAccessibleLabel(transcriptTextView_, "Live transcript");
    // The transcript is for reading, so it has no caret. Being read-only also protects the buffer
    // from edits that transcriptDocument_ would not know about.
    transcriptTextView_.set_cursor_visible(false);

    notesPlaceholder_.set_text(
        "Jot quick bullet points during the meeting \u2014 goals, concerns, decisions\u2026\n\n"
        "These guide your Quendra File Note alongside the full transcript.");
    setUpLabel(notesPlaceholder_, 14, Pango::Weight::NORMAL, "qd-drawer-placeholder");
    notesPlaceholder_.set_wrap(true);
    notesPlaceholder_.set_valign(Gtk::Align::START);
    notesPlaceholder_.set_margin_start(8);
    notesPlaceholder_.set_margin_end(8);
    // The same top margin as the editor's, so the hint's first line stands where the first typed
    // line will.
    notesPlaceholder_.set_margin_top(6);
    // Clicks go through to the editor underneath.
    notesPlaceholder_.set_can_target(false);

    // An overlay takes its size from its main child, the notes, and by default not from the layers
    // on top. The minimum height and the expansion are set on the pane itself, so it keeps its
    // room when the transcript tab hides that child.
    notesPane_.set_size_request(-1, 180);
    notesPane_.set_vexpand(true);
    notesPane_.set_child(notesScroll_);
    notesPane_.add_overlay(notesPlaceholder_);
    notesPane_.add_overlay(transcriptScroll_);

    notesCard_.append(tabSwitch_);
    notesCard_.append(notesPane_);
    content_.append(notesCard_);
}

void MeetingDrawerView::buildExportCard() {
    exportCard_.add_css_class("qd-drawer-card");
    // Hidden until render finds a state that calls for the export card.
    exportCard_.set_visible(false);

    BrandResources::setFont(consentCheckboxLabel_, 12, Pango::Weight::MEDIUM);
    consentCheckboxLabel_.add_css_class("qd-drawer-primary");
    consentCheckboxLabel_.set_wrap(true);
    consentCheckboxLabel_.set_xalign(0);
    consentCheckbox_.set_child(consentCheckboxLabel_);
    // A wrapping label of its own, which the toolkit does not take as the box's name.
    setAccessibleLabel(consentCheckbox_, consentCheckboxLabel_.get_text());
    consentCheckbox_.set_visible(false);

    sendButton_.set_size_request(-1, 36);
    sendButton_.set_hexpand(true);
    sendButton_.signal_clicked().connect([this] { handleSendToQuendra(); });

    // This class sets no colour alone: the style sheet pairs it with the tone class that
    // showUploadStatus adds.
    setUpLabel(uploadStatusLabel_, 12, Pango::Weight::MEDIUM, "qd-drawer-status");
    uploadStatusLabel_.set_wrap(true);
    uploadStatusLabel_.set_visible(false);

    // With equal shares, the open button fills the row when the result has no follow-up email and
    // the copy button is hidden.
    postUploadRow_.set_homogeneous(true);
    postUploadRow_.set_visible(false);
    for (QDPillButton* button : {&openNoteButton_, &copyEmailButton_}) {
        button->set_size_request(-1, 32);
        button->add_css_class("qd-drawer-half-width");
        postUploadRow_.append(*button);
    }
    openNoteButton_.signal_clicked().connect([this] { handleOpenUploadedNote(); });
    copyEmailButton_.signal_clicked().connect([this] { handleCopyFollowUpEmail(); });

    exportRow_.set_homogeneous(true);
    for (QDPillButton* button :
         {&copyButton_, &saveVttButton_, &saveMdButton_, &newMeetingButton_}) {
        button->set_size_request(-1, 30);
        exportRow_.append(*button);
    }
    copyButton_.signal_clicked().connect([this] { raise(onCopyTapped); });
    saveVttButton_.signal_clicked().connect([this] { raise(onSaveVttTapped); });
    saveMdButton_.signal_clicked().connect([this] { raise(onSaveMdTapped); });
    newMeetingButton_.signal_clicked().connect([this] { handleNew(); });

    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{
             &consentCheckbox_, &sendButton_, &uploadStatusLabel_, &postUploadRow_, &exportRow_}) {
        exportCard_.append(*child);
    }
    content_.append(exportCard_);
}

// Connects the fields to selection_ and to the owner's callbacks. It runs once, from the
// constructor; a second run would connect the two buffer and scroll signals twice.
void MeetingDrawerView::wireFields() {
    titleField_.onTextChanged = [this](const std::string& text) { raise(onTitleChanged, text); };
    clientSelect_.onWillOpen = [this] {
        // The lists are asked for when a picker opens and nothing has been loaded yet. The test is
        // on selection_, because the picker itself always has its "no choice" entry.
        if (selection_.clientOptions().empty()) raise(onRequestLookupRefresh);
    };
    clientSelect_.onSelectionChanged = [this](const std::optional<std::string>& id) {
        selection_.clientPicked(id);
        // Whether a client is chosen decides on the consent box and the send button, so they are
        // worked out again. The template has no such effect, and its handler below stops at
        // storing the choice.
        updateSendControls();
    };
    templateSelect_.onWillOpen = [this] {
        if (selection_.templateOptions().empty()) raise(onRequestLookupRefresh);
    };
    templateSelect_.onSelectionChanged = [this](const std::optional<std::string>& id) {
        selection_.templatePicked(id);
    };
    modeSwitch_.onSelectionChanged = [this](int index) {
        // The meter follows the switch at once, without waiting for the next render. Index 0 is
        // the online meeting, as in selectedMode; index 1 hides the client's meter.
        clientMeterGroup_.set_visible(index == 0);
        raise(onModeChanged, selectedMode());
    };
    tabSwitch_.onSelectionChanged = [this](int) { updateNotesPanes(); };
    // The text view learns its height line by line after a change, in idle time; scrolling
    // before then would leave it drawing from a stale offset.
    transcriptScroll_.get_vadjustment()->signal_changed().connect([this] {
        // The adjustment also changes when the drawer is resized or the text view finishes
        // measuring, so the end is followed then too, not just after new words.
        if (followsTranscriptEnd_) scheduleScrollToEnd();
    });
    notesTextView_.get_buffer()->signal_changed().connect([this] {
        // Run for changes by the user and by render alike, so the hint goes with the first
        // character and comes back when the notes are emptied.
        updateNotesPanes();
        if (!settingNotes_) raise(onNotesChanged, notesText());
    });
}

// Creates one tag for each style a transcript run can have and files it under that style. Fonts
// are fixed here; colours depend on light or dark and are left to applyAppearance. A new style
// needs an entry in both, or the lookups with at() throw.
void MeetingDrawerView::createTranscriptTags() {
    using Style = TranscriptDocument::Style;
    auto buffer = transcriptTextView_.get_buffer();
    auto tag = [&](Style style, const Pango::FontDescription& font) {
        auto created = buffer->create_tag();
        created->property_font_desc() = font;
        transcriptTags_[style] = created;
        return created;
    };
    tag(Style::placeholder, BrandResources::font(13.5, Pango::Weight::NORMAL));
    // The "tnum" font feature asks for digits of equal width, where the font offers them.
    tag(Style::timestamp, timestampFont())->property_font_features() = "tnum=1";
    tag(Style::adviserLabel, BrandResources::font(13, Pango::Weight::BOLD));
    tag(Style::clientLabel, BrandResources::font(13, Pango::Weight::BOLD));
    tag(Style::cueText, BrandResources::font(13.5, Pango::Weight::NORMAL));
    tag(Style::partialText, BrandResources::font(13.5, Pango::Weight::NORMAL))->property_style() =
        Pango::Style::OBLIQUE;
}

void MeetingDrawerView::applyAppearance(bool dark) {
    using Style = TranscriptDocument::Style;
    setDarkClass(*this, dark);
    const std::map<Style, Gdk::RGBA> colours{
        {Style::placeholder, secondaryText(dark)},
        {Style::timestamp, secondaryText(dark)},
        {Style::adviserLabel, adviserColour(dark)},
        {Style::clientLabel, BrandResources::noteTeal(dark)},
        {Style::cueText, primaryText(dark)},
        {Style::partialText, secondaryText(dark)},
    };
    for (const auto& [style, colour] : colours) {
        // A tag's colour applies to all text already carrying it, so a switch between light and
        // dark recolours the transcript without writing it again.
        transcriptTags_.at(style)->property_foreground_rgba() = colour;
    }
    // The pills are styled by code rather than by the drawer's dark class, so each is told to
    // apply its style again.
    for (QDPillButton* button : {&noticeSettingsButton_, &startButton_, &pauseButton_, &stopButton_,
                                 &sendButton_, &openNoteButton_, &copyEmailButton_, &copyButton_,
                                 &saveVttButton_, &saveMdButton_, &newMeetingButton_}) {
        button->applyStyle();
    }
}

// Draws the recorder's state. MeetingDrawerPresentation decides what should be seen; this method
// carries it to the widgets, comparing with shownLook_ or the widget's own value where a needless
// change would cost layout or disturb typing. It may be called as often as the state changes.
void MeetingDrawerView::render(const MeetingRecorderState& state, double elapsedSeconds,
                               const std::string& title, MeetingCaptureMode mode,
                               const std::string& adviserNotes, const std::string& localeLabel,
                               std::size_t wordCount) {
    const MeetingDrawerPresentation look = MeetingDrawerPresentation::make(
        state, elapsedSeconds, mode, adviserNotes, localeLabel, wordCount);

    // While the title is being edited the field wins: writing an older value into it would take
    // away what is being typed.
    if (titleField_.text() != title && !titleField_.isEditing()) titleField_.setText(title);

    // A meeting asks for a render with every new word; restyling the switch and the dot
    // lays them out again, and they change only with the state and the mode.
    const bool modeSwitchChanged = !shownLook_ || shownLook_->modeIndex != look.modeIndex ||
                                   shownLook_->modeSwitchEnabled != look.modeSwitchEnabled;
    if (modeSwitchChanged) {
        modeSwitch_.setSelectedIndex(look.modeIndex);
        modeSwitch_.setEnabled(look.modeSwitchEnabled);
        for (int i = 0; i < modeSwitch_.count(); ++i) {
            modeSwitch_.button(i).set_sensitive(look.modeSwitchEnabled);
        }
        modeSwitch_.set_opacity(look.modeSwitchEnabled ? 1.0 : 0.6);
        modeSwitch_.applyStyle();
    }
    clientMeterGroup_.set_visible(look.showsClientMeter);

    // Text typed here goes out through onNotesChanged and normally comes back equal, so nothing is
    // written. When it differs, an editor with the focus is left alone, since replacing the text
    // would also move the caret.
    if (notesText() != adviserNotes && !notesTextView_.is_focus()) {
        // Setting the text fires the buffer's change signal, possibly once for the removal and
        // again for the insertion. The flag keeps these from being reported to the owner as the
        // user's edits.
        settingNotes_ = true;
        notesTextView_.get_buffer()->set_text(adviserNotes);
        settingNotes_ = false;
    }
    updateNotesPanes();

    if (!shownLook_ || shownLook_->dotColour != look.dotColour) {
        // All the classes go first, so that at most one colour is set; the neutral dot is left
        // with none.
        for (const char* dotClass : dotClasses) headerDot_.remove_css_class(dotClass);
        if (look.dotColour != MeetingDrawerPresentation::DotColour::neutral) {
            // Neutral is excluded above, so value 1 gives "recording", 2 "paused" and 3
            // "finished". at() throws if the enum outgrows the array.
            headerDot_.add_css_class(dotClasses.at(static_cast<std::size_t>(look.dotColour) - 1));
        }
    }
    statusLabel_.set_text(look.statusText);
    startButton_.set_visible(look.showsStartButton);
    pauseButton_.set_visible(look.showsPauseButton);
    // Restyling is worth it only when the title really changes, for example from Pause to Resume.
    if (pauseButton_.labelText.raw() != look.pauseButtonTitle) {
        pauseButton_.labelText = look.pauseButtonTitle;
        pauseButton_.applyStyle();
    }
    stopButton_.set_visible(look.showsStopButton);
    exportCard_.set_visible(look.showsExportCard);
    localeBadge_.set_text(look.localeBadgeText);
    if (look.switchesToTranscriptTab) selectTab(1);
    // Stored last, because the comparisons above need the look of the previous render.
    shownLook_ = look;
}

// Turns the document's edit into buffer changes: keep the unchanged start, drop the rest, append
// the new runs. With 120 characters in the buffer and 100 to keep, the last 20 are erased and the
// runs follow from there. This holds as long as nothing else writes to the buffer.
void MeetingDrawerView::renderTranscript(const std::vector<TranscriptCue>& cues,
                                         const std::map<MeetingSpeaker, std::string>& partials) {
    const TranscriptDocument::Update edit = transcriptDocument_.update(cues, partials);
    auto buffer = transcriptTextView_.get_buffer();
    // Counted in characters, as the buffer's offsets are, not in UTF-8 bytes.
    const auto keep = static_cast<int>(edit.keepCharacters);
    if (keep < buffer->get_char_count())
        buffer->erase(buffer->get_iter_at_offset(keep), buffer->end());
    for (const TranscriptDocument::Run& run : edit.append) {
        // The end is fetched anew for each run, as an insertion makes earlier iterators invalid.
        buffer->insert_with_tag(buffer->end(), run.text, transcriptTags_.at(run.style));
    }
    // Remembered beyond this call, because the text's height may still grow afterwards and the
    // adjustment's signal then asks again.
    followsTranscriptEnd_ = edit.scrollToEnd;
    if (followsTranscriptEnd_) scheduleScrollToEnd();
}

void MeetingDrawerView::scheduleScrollToEnd() {
    // One waiting scroll is enough: it reads the height when it runs, so it covers any requests
    // made in the meantime.
    if (pendingScroll_.connected()) return;
    pendingScroll_ = Glib::signal_idle().connect(
        [this] {
            // Checked again at this point, as a later renderTranscript may have stopped following
            // since the scroll was scheduled.
            if (followsTranscriptEnd_) {
                const auto adjustment = transcriptScroll_.get_vadjustment();
                // The furthest position that still fills the view: a text 900 high in a view of
                // 300 scrolls to 600.
                adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
            }
            // Returning false removes the idle source, so pendingScroll_ no longer counts as
            // connected and the next request can be scheduled.
            return false;
        },
        Glib::PRIORITY_LOW);
}

// An absent text and an empty one both hide the banner, and the settings button with it.
void MeetingDrawerView::showNotice(const std::optional<std::string>& text,
                                   bool showSettingsButton) {
    const bool shown = text && !text->empty();
    if (shown) {
        noticeLabel_.set_text(*text);
        noticeSettingsButton_.set_visible(showSettingsButton);
    }
    noticeBanner_.set_visible(shown);
}

// The selection is updated first, since the picker and the send controls are both rebuilt from it.
void MeetingDrawerView::setClientOptions(std::vector<DesktopClientGroupOption> options,
                                         const std::optional<std::string>& activeClientGroupId) {
    selection_.setClientOptions(std::move(options), activeClientGroupId);
    rebuildClientOptions();
    updateSendControls();
}

void MeetingDrawerView::setTemplateOptions(std::vector<DesktopFileNoteTemplateOption> options) {
    selection_.setTemplateOptions(std::move(options));
    rebuildTemplateOptions();
}

void MeetingDrawerView::followActiveClientGroup(const std::string& id) {
    selection_.followActiveClientGroup(id);
    // The picker is given the choice selection_ now holds, not `id` itself: selection_ decides
    // whether the active group is taken over.
    clientSelect_.select(selection_.selectedClientGroupId());
    updateSendControls();
}

// Rebuilds the whole list with "assign later" in front, so three client groups make four entries.
// The entry's empty id is what selectedClientGroupId() reports when no group is chosen.
void MeetingDrawerView::rebuildClientOptions() {
    std::vector<QDSelectOption> options{{std::nullopt, assignLaterTitle}};
    for (const DesktopClientGroupOption& option : selection_.clientOptions()) {
        options.push_back({option.id, option.name});
    }
    clientSelect_.setOptions(std::move(options), selection_.selectedClientGroupId(), true);
}

void MeetingDrawerView::rebuildTemplateOptions() {
    std::vector<QDSelectOption> options{{std::nullopt, practiceDefaultTitle}};
    for (const DesktopFileNoteTemplateOption& option : selection_.templateOptions()) {
        options.push_back({option.id, option.name});
    }
    templateSelect_.setOptions(std::move(options), selection_.selectedTemplateId(), true);
}

// Derives the consent box and the send button from three facts: whether a client is chosen,
// whether an upload is running and whether one has succeeded. Call it after changing any of them;
// nothing else refreshes these controls.
void MeetingDrawerView::updateSendControls() {
    const MeetingDrawerSendControls controls =
        MeetingDrawerSendControls::make(selection_.selectedClientGroupId().has_value(),
                                        isUploading_, lastUploadResult_.has_value());
    consentCheckbox_.set_visible(controls.showsConsentCheckbox);
    sendButton_.set_visible(controls.showsSendButton);
    sendButton_.set_sensitive(controls.sendEnabled);
    // The pill is restyled only for a new title or symbol; visibility and sensitivity are cheap to
    // set each time.
    if (sendButton_.labelText.raw() != controls.sendTitle ||
        sendButton_.symbolName != controls.sendSymbolName) {
        sendButton_.labelText = controls.sendTitle;
        sendButton_.symbolName = controls.sendSymbolName;
        sendButton_.applyStyle();
    }
}

// Shows one of the two panes that share the overlay, tab 0 being the notes. The hint needs both
// the notes tab and an empty buffer, so this runs after a change of either.
void MeetingDrawerView::updateNotesPanes() {
    const bool notesTab = tabSwitch_.selectedIndex() == 0;
    notesScroll_.set_visible(notesTab);
    transcriptScroll_.set_visible(!notesTab);
    notesPlaceholder_.set_visible(notesTab && notesTextView_.get_buffer()->size() == 0);
}

void MeetingDrawerView::selectTab(int index) {
    // An index without a tab is ignored and the current tab stays.
    if (index < 0 || index >= tabSwitch_.count()) return;
    tabSwitch_.setSelectedIndex(index);
    tabSwitch_.applyStyle();
    updateNotesPanes();
}

void MeetingDrawerView::showUploadStatus(const MeetingDrawerUploadStatus& status) {
    // The tone of the previous message is taken off first; otherwise a success after an error
    // would carry both colours.
    for (const char* statusClass : statusClasses) uploadStatusLabel_.remove_css_class(statusClass);
    uploadStatusLabel_.add_css_class(statusClasses.at(static_cast<std::size_t>(status.tone)));
    uploadStatusLabel_.set_text(status.text);
    uploadStatusLabel_.set_visible(true);
}

// Starting an upload replaces the status and hides the buttons that belong to an earlier result.
// Ending it with false just frees the send controls and leaves the last message in place.
void MeetingDrawerView::setUploadInProgress(bool inProgress) {
    isUploading_ = inProgress;
    if (inProgress) {
        showUploadStatus(
            MeetingDrawerUploadStatus::inProgress(selection_.selectedClientGroupId().has_value()));
        postUploadRow_.set_visible(false);
    }
    updateSendControls();
}

void MeetingDrawerView::setUploadSucceeded(const DesktopMeetingUploadResult& result) {
    isUploading_ = false;
    // Kept for the two buttons of the row below, whose handlers run later and need the result
    // again.
    lastUploadResult_ = result;
    showUploadStatus(MeetingDrawerUploadStatus::succeeded(result));
    const MeetingDrawerPostUploadRow row = MeetingDrawerPostUploadRow::make(result);
    openNoteButton_.labelText = row.openTitle;
    openNoteButton_.symbolName = row.openSymbolName;
    openNoteButton_.applyStyle();
    copyEmailButton_.set_visible(row.followUpEmail.has_value());
    postUploadRow_.set_visible(true);
    // Comes after isUploading_ and lastUploadResult_ are set, as the button's title and state are
    // worked out from them.
    updateSendControls();
}

// Also used for a refusal before any upload has started, such as missing consent. The last
// successful result is kept, since a failed attempt does not undo it.
void MeetingDrawerView::showUploadError(const std::string& message) {
    isUploading_ = false;
    showUploadStatus(MeetingDrawerUploadStatus::failed(message));
    updateSendControls();
}

// Forgets the previous upload before another meeting. The consent box is cleared too, so consent
// given for one client meeting does not carry over to the next.
void MeetingDrawerView::resetUploadState(bool clearManualClientOverride) {
    isUploading_ = false;
    lastUploadResult_.reset();
    consentCheckbox_.set_active(false);
    uploadStatusLabel_.set_text("");
    uploadStatusLabel_.set_visible(false);
    postUploadRow_.set_visible(false);
    if (clearManualClientOverride) selection_.clearManualClientOverride();
    updateSendControls();
}

std::string MeetingDrawerView::notesText() const {
    return notesTextView_.get_buffer()->get_text(true);
}

void MeetingDrawerView::handleStart() {
    // Reset before the owner hears of the start, with the client picked by hand left standing: it
    // was probably chosen for this very meeting.
    resetUploadState(false);
    raise(onStartTapped, titleField_.text(), selectedMode());
}

// Index 0 is the online meeting; any other index counts as in person.
MeetingCaptureMode MeetingDrawerView::selectedMode() const {
    return modeSwitch_.selectedIndex() == 0 ? MeetingCaptureMode::onlineMeeting
                                            : MeetingCaptureMode::inPerson;
}

// Consent is required when a client is chosen. Without one the upload goes ahead with an empty
// client id and the box's value as it stands; an empty template id means the practice default.
void MeetingDrawerView::handleSendToQuendra() {
    if (selection_.selectedClientGroupId() && !consentCheckbox_.get_active()) {
        showUploadError(MeetingDrawerUploadStatus::consentMissing().text);
        return;
    }
    raise(onSendToQuendraTapped, selection_.selectedClientGroupId(),
          selection_.selectedTemplateId(), consentCheckbox_.get_active());
}

void MeetingDrawerView::handleOpenUploadedNote() {
    if (lastUploadResult_) raise(onOpenUploadedNoteTapped, *lastUploadResult_);
}

void MeetingDrawerView::handleCopyFollowUpEmail() {
    if (!lastUploadResult_) return;
    // Made from the stored result by the same rule that decided whether the button is shown, so
    // the two agree on whether there is an email.
    const MeetingDrawerPostUploadRow row = MeetingDrawerPostUploadRow::make(*lastUploadResult_);
    if (row.followUpEmail) raise(onCopyFollowUpEmailTapped, *row.followUpEmail);
}

void MeetingDrawerView::handleNew() {
    // Unlike handleStart, this also drops the client picked by hand, and it does so before the
    // owner is told.
    resetUploadState(true);
    raise(onNewMeetingTapped);
}

void MeetingDrawerView::openAudioSettings() {
    PulseAudioCaptureEngine::openSystemAudioSettings();
}

}  // namespace quendra
