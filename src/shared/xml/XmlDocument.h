#pragma once

// XML for every library above: a parsed document and handles to its nodes and attributes, on pugixml
// (which only this folder includes). The handles keep pugixml's member names, so that reading code looks
// the same wherever it walks XML; a handle is valid while its document lives.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
class xml_document;
}  // namespace pugi

namespace qzr::shared {

enum class XmlNodeType {
    Null,
    Document,
    Element,
    PCData,
    CData,
    Comment,
    ProcessingInstruction,
    Declaration,
    Doctype
};

class XmlAttribute {
public:
    XmlAttribute() = default;
    explicit XmlAttribute(pugi::xml_attribute_struct* attribute) : _attribute(attribute) {}

    explicit operator bool() const { return _attribute != nullptr; }
    bool empty() const { return _attribute == nullptr; }
    bool operator==(const XmlAttribute& other) const { return _attribute == other._attribute; }
    // "" for an empty handle.
    const char* name() const;
    const char* value() const;
    const char* as_string() const { return value(); }
    XmlAttribute next_attribute() const;
    bool set_value(const char* value);
    bool set_name(const char* name);
    XmlAttribute& operator=(const char* value) {
        set_value(value);
        return *this;
    }

private:
    pugi::xml_attribute_struct* _attribute = nullptr;
};

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node_struct* node) : _node(node) {}

    explicit operator bool() const { return _node != nullptr; }
    bool empty() const { return _node == nullptr; }
    bool operator==(const XmlNode& other) const { return _node == other._node; }
    XmlNodeType type() const;
    // "" for an empty handle or a node without one.
    const char* name() const;
    const char* value() const;

    // Asks the processor for the memory the parser put at the node and after it, `bytes` of it (the
    // node's attributes and children, as they were parsed), for a walk that reads them soon: a hint that
    // changes nothing else.
    void prefetch(std::size_t bytes) const {
        if (_node == nullptr) {
            return;
        }
        const auto at = reinterpret_cast<std::uintptr_t>(_node);
        for (std::size_t offset = 0; offset < bytes; offset += 64) {
            __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
        }
    }

    XmlNode parent() const;
    XmlNode first_child() const;
    XmlNode next_sibling() const;
    // The first attribute of that name, or an empty handle.
    XmlAttribute attribute(const char* name) const;
    XmlAttribute first_attribute() const;
    // Hands the name and value of every attribute to `each` in document order, in one call for all of
    // them: for readers that walk every attribute of many elements.
    using AttributeVisitor = void (*)(void* context, const char* name, const char* value);
    void visit_attributes(AttributeVisitor each, void* context) const;
    // Appends the node's element children to `into` in document order, in one call for all of them: for
    // readers that walk the elements of many nodes.
    void element_children(std::vector<XmlNode>& into) const;

    XmlNode append_child(const char* name);
    // Replaces the element's text content.
    bool set_text(const char* text);
    XmlAttribute append_attribute(const char* name);
    bool remove_child(const XmlNode& child);

    // The node's children and attributes in document order.
    class ChildRange;
    class AttributeRange;
    ChildRange children() const;
    AttributeRange attributes() const;

private:
    pugi::xml_node_struct* _node = nullptr;
};

// A forward range over sibling handles, from the first to an empty one.
template <typename Handle, Handle (Handle::*Next)() const>
class XmlRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Handle;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Handle;
        iterator() = default;
        explicit iterator(Handle at) : _at(at) {}
        Handle operator*() const { return _at; }
        iterator& operator++() {
            _at = (_at.*Next)();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return _at == other._at; }

    private:
        Handle _at;
    };

    explicit XmlRange(Handle first) : _first(first) {}
    iterator begin() const { return iterator(_first); }
    iterator end() const { return iterator(); }

private:
    Handle _first;
};

class XmlNode::ChildRange : public XmlRange<XmlNode, &XmlNode::next_sibling> {
    using XmlRange::XmlRange;
};
class XmlNode::AttributeRange : public XmlRange<XmlAttribute, &XmlAttribute::next_attribute> {
    using XmlRange::XmlRange;
};

inline XmlNode::ChildRange XmlNode::children() const {
    return ChildRange(first_child());
}
inline XmlNode::AttributeRange XmlNode::attributes() const {
    return AttributeRange(first_attribute());
}

// Why a text did not parse: the parser's description and the byte offset where it stopped.
struct XmlParseResult {
    bool ok = false;
    std::string description;
    std::ptrdiff_t offset = 0;
    explicit operator bool() const { return ok; }
};

// A parsed document. DTDs are skipped, never read, and only the predefined and numeric character
// references are expanded: nothing is loaded from elsewhere.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Bytes in whatever encoding their byte-order mark or declaration shows (UTF-8 without one).
    XmlParseResult load_buffer(std::span<const std::uint8_t> bytes);
    // UTF-8 text.
    XmlParseResult load_string(std::string_view text);

    // The root element, or an empty handle.
    XmlNode document_element() const;
    // The document as UTF-8 text, its nodes written as they are (no indentation added).
    std::string ToString() const;

private:
    std::unique_ptr<pugi::xml_document> _document;
};

}  // namespace qzr::shared
