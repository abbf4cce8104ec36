#pragma once

#include "model/InstrumentModel.h"
#include "ui/KitBrowser.h"
#include "ui/EditorBackdrop.h"
#include "ui/LabeledKnob.h"
#include "ui/LearnOutlines.h"
#include "ui/MeterComponent.h"
#include "ui/OskLookAndFeel.h"
#include "ui/SequencerPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in window: a header with title, output meter and kit browser,
// one row per voice (audition button and three knobs), and a footer with the
// drive and volume knobs. The header's "SEQUENCER" switch opens the sequencer
// panel to the right, and the window grows to hold it (the app, which shows
// its panel beside the editor itself, has no such switch).
//
// The window is laid out at one size and zoomed as a whole: the kit browser's
// list offers the zoom levels, and the level chosen becomes the default of
// every new window. The host's own display scale applies on top of it.
class ZabroEditor : public juce::AudioProcessorEditor,
                    private juce::Timer,
                    private juce::ChangeListener
{
public:
    static constexpr int width = 700;
    static constexpr int height = 720;
    static constexpr int refreshMilliseconds = 66;

    ZabroEditor (juce::AudioProcessor& owner, InstrumentModel& model);
    ~ZabroEditor() override;

    // The zoom in percent, for this window alone (the user's default is kept
    // only when chosen from the menu).
    int getZoom() const noexcept { return zoom; }
    void setZoom (int percent);
    std::function<void()> onZoomChanged;

    // Whether a window of the given size at one zoom, grown or shrunk to
    // another, fits the work area. Levels that do not are offered disabled.
    static bool fitsWorkArea (juce::Rectangle<int> window, int fromPercent, int toPercent, juce::Rectangle<int> workArea);

    struct Row
    {
        juce::TextButton trigger;
        std::unique_ptr<osk::ui::LabeledKnob> level;
        std::unique_ptr<osk::ui::LabeledKnob> tune;
        std::unique_ptr<osk::ui::LabeledKnob> decay;
    };

    const Row& getRow (int voice) const { return rows[static_cast<size_t> (voice)]; }
    Row& getRow (int voice) { return rows[static_cast<size_t> (voice)]; }
    osk::ui::LabeledKnob& getDriveKnob() { return *driveKnob; }
    osk::ui::LabeledKnob& getVolumeKnob() { return *volumeKnob; }
    ProgramBox& getPresetBox() { return kitBrowser.getBox(); }
    KitBrowser& getKitBrowser() { return kitBrowser; }
    osk::ui::MeterComponent& getOutputMeter() { return outputMeter; }
    juce::TextButton& getSequencerSwitch() { return sequencerSwitch; }
    SequencerPanel* getSequencerPanel() { return panel.get(); }
    juce::Component& getBackdrop() { return backdrop; }

    // Escape cancels learning a control change. With the sequencer panel
    // open, the keys of undo and redo step through its edits; otherwise they
    // go on to the host.
    bool keyPressed (const juce::KeyPress& key) override;

    // Shown while a control waits to learn a control change.
    LearnOutlines& getLearnOutlines() noexcept { return learnOutlines; }

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    std::unique_ptr<osk::ui::LabeledKnob> makeKnob (const juce::String& parameterID, const char* caption);
    void addVoiceRow (int voice);
    void showSequencerPanel (bool shouldShow);
    void layOutControls();
    int unzoomedWidth() const;
    void applyZoom();
    void addZoomMenu (juce::PopupMenu& menu);
    void chooseZoom (int percent);
    bool fitsOnScreen (int percent) const;

    InstrumentModel& model;
    osk::ui::OskLookAndFeel lnf;
    EditorBackdrop backdrop { width };
    int zoom;
    std::array<Row, Drum::numVoices> rows;
    std::unique_ptr<osk::ui::LabeledKnob> driveKnob;
    std::unique_ptr<osk::ui::LabeledKnob> volumeKnob;
    KitBrowser kitBrowser;
    osk::ui::MeterComponent outputMeter;
    juce::TextButton sequencerSwitch { "SEQUENCER" };
    std::unique_ptr<SequencerPanel> panel;
    LearnOutlines learnOutlines { model.midiLearn() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZabroEditor)
};
