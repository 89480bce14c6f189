/*
 * Turns the raw pointer in each handle into a pugixml handle, lets pugixml do the work and wraps
 * the pointer that comes back. A null pointer passes through as an empty handle, so chained
 * lookups need no check at each step. The nodes belong to the pugixml document that XmlDocument
 * owns; handles only point into it and go stale when it is loaded again or destroyed.
 */
#include "shared/xml/XmlDocument.h"

#include <bit>
#include <sstream>
#include <type_traits>

#include <pugixml.hpp>

namespace qzr::shared {

namespace {

// The parser's handles hold a pointer to its node or attribute and nothing else: they are made from the
// pointer and read back without a call into the parser's library, which readers walking many nodes would
// otherwise make at every step.
static_assert(std::is_trivially_copyable_v<pugi::xml_node> &&
              sizeof(pugi::xml_node) == sizeof(pugi::xml_node_struct*));
static_assert(std::is_trivially_copyable_v<pugi::xml_attribute> &&
              sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*));

pugi::xml_node Node(pugi::xml_node_struct* node) {
    return std::bit_cast<pugi::xml_node>(node);
}

pugi::xml_node_struct* Struct(pugi::xml_node node) {
    return std::bit_cast<pugi::xml_node_struct*>(node);
}

pugi::xml_attribute Attribute(pugi::xml_attribute_struct* attribute) {
    return std::bit_cast<pugi::xml_attribute>(attribute);
}

pugi::xml_attribute_struct* Struct(pugi::xml_attribute attribute) {
    return std::bit_cast<pugi::xml_attribute_struct*>(attribute);
}

// The description is copied into a string, so the result does not depend on the parser's own text.
XmlParseResult Result(const pugi::xml_parse_result& result) {
    return XmlParseResult{static_cast<bool>(result), result.description(), result.offset};
}

}  // namespace

const char* XmlAttribute::name() const {
    return Attribute(_attribute).name();
}

const char* XmlAttribute::value() const {
    return Attribute(_attribute).value();
}

XmlAttribute XmlAttribute::next_attribute() const {
    return XmlAttribute(Struct(Attribute(_attribute).next_attribute()));
}

bool XmlAttribute::set_value(const char* value) {
    return Attribute(_attribute).set_value(value);
}

bool XmlAttribute::set_name(const char* name) {
    return Attribute(_attribute).set_name(name);
}

// Callers see only our enum and need no pugixml header. A value without a case of its own ends as
// Null.
XmlNodeType XmlNode::type() const {
    switch (Node(_node).type()) {
        case pugi::node_document:
            return XmlNodeType::Document;
        case pugi::node_element:
            return XmlNodeType::Element;
        case pugi::node_pcdata:
            return XmlNodeType::PCData;
        case pugi::node_cdata:
            return XmlNodeType::CData;
        case pugi::node_comment:
            return XmlNodeType::Comment;
        case pugi::node_pi:
            return XmlNodeType::ProcessingInstruction;
        case pugi::node_declaration:
            return XmlNodeType::Declaration;
        case pugi::node_doctype:
            return XmlNodeType::Doctype;
        case pugi::node_null:
            break;
    }
    return XmlNodeType::Null;
}

const char* XmlNode::name() const {
    return Node(_node).name();
}

const char* XmlNode::value() const {
    return Node(_node).value();
}

XmlNode XmlNode::parent() const {
    return XmlNode(Struct(Node(_node).parent()));
}

XmlNode XmlNode::first_child() const {
    return XmlNode(Struct(Node(_node).first_child()));
}

XmlNode XmlNode::next_sibling() const {
    return XmlNode(Struct(Node(_node).next_sibling()));
}

XmlAttribute XmlNode::attribute(const char* name) const {
    return XmlAttribute(Struct(Node(_node).attribute(name)));
}

XmlAttribute XmlNode::first_attribute() const {
    return XmlAttribute(Struct(Node(_node).first_attribute()));
}

// The strings handed over lie in the document's memory; a visitor that keeps them past a change or
// the document's end must copy them.
void XmlNode::visit_attributes(AttributeVisitor each, void* context) const {
    for (pugi::xml_attribute attribute = Node(_node).first_attribute(); Struct(attribute) != nullptr;
         attribute = attribute.next_attribute()) {
        each(context, attribute.name(), attribute.value());
    }
}

// The list is not cleared first, so a caller can gather the children of several nodes into one; an
// empty handle adds nothing.
void XmlNode::element_children(std::vector<XmlNode>& into) const {
    for (pugi::xml_node child = Node(_node).first_child(); Struct(child) != nullptr;
         child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            into.emplace_back(Struct(child));
        }
    }
}

XmlNode XmlNode::append_child(const char* name) {
    return XmlNode(Struct(Node(_node).append_child(name)));
}

// pugixml's text() stands for the first character-data child: set overwrites that one or appends a
// new one if there is none, and leaves other children in place.
bool XmlNode::set_text(const char* text) {
    return Node(_node).text().set(text);
}

// No check for an existing name is made: a second attribute of the same name is added, and
// attribute(name) keeps finding the first.
XmlAttribute XmlNode::append_attribute(const char* name) {
    return XmlAttribute(Struct(Node(_node).append_attribute(name)));
}

// Removal frees the child with its whole subtree, so handles into it must not be used afterwards.
// A node that is no child of this one gives false.
bool XmlNode::remove_child(const XmlNode& child) {
    return Node(_node).remove_child(Node(child._node));
}

XmlDocument::XmlDocument() : _document(std::make_unique<pugi::xml_document>()) {}
// Defined here, where pugi::xml_document is a complete type; the unique_ptr could not delete it
// from the header.
XmlDocument::~XmlDocument() = default;
// Only the pointer moves, so handles into the document stay valid under its new owner. The source
// is left without a document and must be assigned one before further use.
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

// pugixml parses a copy, so the caller may release the bytes afterwards. Earlier content is
// dropped. Comments, processing instructions, the declaration and blank-only text do not enter the
// tree, and input without a root element is an error.
XmlParseResult XmlDocument::load_buffer(std::span<const std::uint8_t> bytes) {
    // parse_default leaves out parse_doctype: a DTD is skipped, never read.
    return Result(
        _document->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto));
}

XmlParseResult XmlDocument::load_string(std::string_view text) {
    return Result(_document->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8));
}

XmlNode XmlDocument::document_element() const {
    return XmlNode(Struct(_document->document_element()));
}

// pugixml puts a declaration in front when the tree has none: "<a>x</a>" comes out as "<?xml
// version="1.0"?><a>x</a>".
std::string XmlDocument::ToString() const {
    std::ostringstream out;
    _document->save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

}  // namespace qzr::shared
