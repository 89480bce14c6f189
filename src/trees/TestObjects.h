/*
 * Gives tests tree objects whose public counters and strings record which calls reached them, so
 * that a test can check what the tree did. One kind fills in the show, edit and rename interfaces
 * with plain flags, and the other offers children without them. Registering the kinds lets the
 * tree make notes by type and read them back from containers.
 */
#pragma once

// Small kinds of tree objects for the tests: a showable, editable note saved as a comment container, and
// a sketch-like object that holds children but cannot be shown.

#include <functional>
#include <string>

#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/BaseQZRObject.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::trees::testing {

class NoteObject : public BaseQZRObject, public IShowable, public IEditable, public IRenameable {
public:
    ObjectTypes Type() const override { return ObjectTypes::Comment; }
    // Takes over the text and the name; counters and flags start afresh in the copy.
    ObjectPtr CreateCopy() override {
        auto copy = Make<NoteObject>();
        copy->Text = Text;
        copy->SetName(Name());
        return copy;
    }
    core::Routine ToContainer(ContainerCallback callback) override {
        // The callback runs once the caller resumes past this first yield, so a caller that stops
        // here gets no container.
        co_yield nullptr;  // takes a frame, as real kinds may
        auto c = std::make_shared<shared::SerializationContainer>();
        shared::Metadata info;
        info.Name = Name();
        info.FeatureType = shared::FeatureTypes::Comment;
        info.MajorVersion = 1;
        c->Info = info;
        c->Content = Text;
        callback(c);
    }
    void Dispose() override { ++Disposed; }
    void DefaultAction() override { ++Defaulted; }
    std::function<void()> OnSelectInTree() override {
        // Captures a bare this, so the function must not outlive the note.
        return [this] { ++SelectedInTree; };
    }

    bool Shown() const override { return _shown; }
    void SetShown(bool value) override { _shown = value; }
    void Show(bool shown, bool) override { _shown = shown; }
    bool CurrentlyShowable() const override { return Showable; }

    bool ParallelEditingAllowed() const override { return false; }
    bool CurrentlyEditable() const override { return true; }
    bool CurrentlyEdited() const override { return _edited; }
    void SetCurrentlyEdited(bool value) override { _edited = value; }
    void Edit() override {}
    void FinishEditing() override {}
    bool HasChanges() const override { return _hasChanges; }
    void SetHasChanges(bool value) override { _hasChanges = value; }
    // Kept apart from Name(), so a test can tell this call from a plain SetName.
    void Rename(const std::string& name) override { Renamed = name; }

    static ObjectPtr FromContainer(const shared::SerializationContainer& c) {
        auto note = Make<NoteObject>();
        // A container without content gives an empty text, not the "{}" a new note starts with.
        // The name is left for the caller to set.
        note->Text = c.Content.value_or("");
        return note;
    }

    std::string Text = "{}";
    std::string Renamed;
    int SelectedInTree = 0;
    bool Showable = true;
    int Disposed = 0;
    int Defaulted = 0;

protected:
    void SetQuickActionTypes() override {
        AddQuickAction(ActionTypes::Edit);
        AddQuickAction(ActionTypes::Show);
    }

private:
    bool _shown = true;
    bool _edited = false;
    bool _hasChanges = false;
};

class HolderObject : public BaseQZRObject {
public:
    ObjectTypes Type() const override { return ObjectTypes::Sketch; }
    // Null stands for a kind that cannot be copied; TreeManager::StepCopy then places nothing.
    ObjectPtr CreateCopy() override { return nullptr; }
    core::Routine ToContainer(ContainerCallback) override { co_return; }
    void Dispose() override { ++Disposed; }
    int Disposed = 0;

protected:
    void SetQuickActionTypes() override {}
};

// Notes stand for comments in `registry`.
inline void RegisterTestKinds(ObjectTypeRegistry& registry) {
    // TreeManager also uses this factory to make references to notes.
    registry.RegisterFactory(ObjectTypes::Comment, [] { return Make<NoteObject>(); });
    registry.RegisterReader(shared::FeatureTypes::Comment,
                            [](const shared::SerializationContainer& c, const ObjectPtr&) {
                                return NoteObject::FromContainer(c);
                            });
}

}  // namespace qzr::trees::testing
