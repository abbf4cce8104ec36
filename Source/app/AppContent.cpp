#include "AppContent.h"

AppContent::AppContent (ZabroProcessor& owner, DrumMachine& machine, const juce::File& examplePatterns)
    : processor (owner),
      editor (owner.createEditorIfNeeded()),
      panel (machine, SequencerPanel::Options { false, examplePatterns })
{
    addAndMakeVisible (*editor);
    addAndMakeVisible (panel);
    setSize (editor->getWidth() + SequencerPanel::width, std::max (editor->getHeight(), static_cast<int> (SequencerPanel::height)));
}

AppContent::~AppContent()
{
    processor.editorBeingDeleted (editor.get());
}

void AppContent::resized()
{
    editor->setTopLeftPosition (0, 0);
    panel.setTopLeftPosition (editor->getWidth(), 0);
}
