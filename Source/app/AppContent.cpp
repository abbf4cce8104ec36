#include "AppContent.h"

#include "ui/MidiLearnMenu.h"

AppContent::AppContent (juce::AudioProcessor& owner, InstrumentModel& model, const juce::File& examplePatterns)
    : processor (owner),
      editor (dynamic_cast<ZabroEditor*> (owner.createEditorIfNeeded())),
      panel (model.drumMachine(), SequencerPanel::Options { false, examplePatterns, &model.editHistory() })
{
    // The app has no host whose undo the knobs would go to.
    model.editHistory().followParameterGestures();
    addAndMakeVisible (*editor);
    addAndMakeVisible (panel);
    MidiLearnMenu::attach (panel, model.midiLearn());
    editor->onZoomChanged = [this] { applyZoom(); };
    applyZoom();
}

AppContent::~AppContent()
{
    processor.editorBeingDeleted (editor.get());
}

// The panel sits at the editor's unzoomed right edge and is scaled as the
// editor's face is, so both meet at every zoom.
void AppContent::applyZoom()
{
    const float scale = static_cast<float> (editor->getZoom()) / 100.0f;
    editor->setTopLeftPosition (0, 0);
    panel.setTransform (juce::AffineTransform::scale (scale));
    panel.setTopLeftPosition (ZabroEditor::width, 0);
    setSize (editor->getWidth() + juce::roundToInt (SequencerPanel::width * scale),
             std::max (editor->getHeight(), juce::roundToInt (SequencerPanel::height * scale)));
}
