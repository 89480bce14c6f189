/*
 * Answers questions about the open model's hierarchy tree and changes the attribute keys that form
 * its levels. Run takes the tree, the keys and the element storage from the services, and each
 * case writes its answer into data, mostly under the command's own name. Where folders must be
 * loaded first, Run yields the expanding routine and reads the nodes only after it resumes.
 * Records for nodes all come from Node, so each answer describes a node in the same way. Failures
 * are thrown, with data written only once a case has its full result.
 */
#include "api/controller/TreeCommands.h"

#include <algorithm>
#include <stdexcept>

#include "api/commands/ApiResult.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Ascii.h"
#include "model/elements/MasterElementStorage.h"
#include "trees/hierarchy/AttributeNode.h"

namespace qzr::api {

namespace {

using attributes::AttributeNodeIdentifier;
using attributes::AttributeNodeType;

// A tree that exists but has no elements yet fails in the same way as no tree at all.
std::shared_ptr<trees::AttributeTree> Tree(const ViewerModelServices& services) {
    auto* tree = Current(services.Hierarchy);
    if (tree == nullptr || !tree->HasElements()) {
        throw std::runtime_error("The model has no hierarchy tree yet");
    }
    // Kept for the command's frames: the model may close meanwhile.
    return tree->shared_from_this();
}

// Picks the repository of the default attribute source, which both configuration commands work on.
attributes::IAttributeKeyRepository& Keys(const ViewerModelServices& services) {
    auto* keys = Current(services.AttributeKeys);
    if (keys == nullptr) {
        throw std::runtime_error("The model has no attribute keys yet");
    }
    return (*keys)[model::AttributeSource::Default];
}

// The shared shape of a node in the answers. Id is the uid as text, which a client can send back
// as the folder of a later command; whatever is not a folder is reported as "Object".
core::OrderedJson Node(trees::AttributeTree& tree, AttributeNodeIdentifier node) {
    core::OrderedJson record = core::OrderedJson::object();
    record["Id"] = tree.Uid(node).ToString();
    record["Name"] = tree.DisplayName(node);
    record["Type"] = node.NodeType == AttributeNodeType::Folder ? "Folder" : "Object";
    return record;
}

// Lists the children the tree reports at this moment and loads nothing itself, so Run expands the
// folder first.
core::OrderedJson Children(trees::AttributeTree& tree, AttributeNodeIdentifier folder) {
    core::OrderedJson nodes = core::OrderedJson::array();
    const std::int32_t count = tree.ChildCount(folder);
    for (std::int32_t i = 0; i < count; ++i) {
        nodes.push_back(Node(tree, tree.GetChildNodeIdentifier(folder, i)));
    }
    return nodes;
}

// Resolves the folder from the first parameter, which must be a text holding a uid. Blanks around
// it are ignored.
AttributeNodeIdentifier FolderNamed(trees::AttributeTree& tree, const ApiCommand& command) {
    const auto* text =
        command.Parameters.empty() ? nullptr : std::get_if<std::string>(&command.Parameters.front());
    const auto uid = text != nullptr ? core::Guid::TryParse(base::Ascii::Trim(*text)) : std::nullopt;
    if (!uid) {
        // A first parameter that is absent or not a text is shown as an empty id; a text that is
        // no uid is quoted as given.
        throw std::runtime_error("No folder id is given: " + (text != nullptr ? *text : std::string()));
    }
    const auto node = tree.GetAttributeNodeIdentifier(*uid);
    // The uid of an object is refused too, since the callers go on to ask for folder contents or a
    // folder node.
    if (!node || node->NodeType != AttributeNodeType::Folder) {
        throw std::runtime_error("Folder with id not found: " + uid->ToString());
    }
    return *node;
}

// Loads the folder's children and marks it expanded, one step a frame.
core::Routine Expand(std::shared_ptr<trees::AttributeTree> tree, AttributeNodeIdentifier folder) {
    const std::shared_ptr<trees::AttributeFolderNode> node = tree->GetFolderNode(folder);
    // A folder that is already expanded yields nothing, so the routine ends at once.
    if (!node->IsExpanded()) {
        core::Routine expanding = node->Expand();
        co_yield std::move(expanding);
    }
}

using NodeList = std::vector<std::shared_ptr<trees::AttributeNode>>;

// Keeps the order of the given list, which for a path is the order the tree delivered.
core::OrderedJson Nodes(trees::AttributeTree& tree, const NodeList& nodes) {
    core::OrderedJson list = core::OrderedJson::array();
    for (const auto& node : nodes) {
        list.push_back(Node(tree, node->NodeIdentifier()));
    }
    return list;
}

}  // namespace

void TreeCommands::CheckTreeConfiguration(const std::vector<std::string>& wanted,
                                          const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const std::string& name = wanted[i];
        // Being known is tested before being repeated, so an unknown name given twice is reported
        // as unknown.
        if (std::none_of(keys.begin(), keys.end(),
                         [&](const std::string& key) { return base::Ascii::EqualsIgnoreCase(key, name); })) {
            throw std::runtime_error("Unknown attribute '" + name + "'");
        }
        // Looks only at the names before position i, so a name is never compared with itself. For
        // Area, Tag, AREA the range is empty at i = 0, and at i = 2 AREA meets Area and fails.
        if (std::any_of(
                wanted.begin(), wanted.begin() + static_cast<std::ptrdiff_t>(i),
                [&](const std::string& earlier) { return base::Ascii::EqualsIgnoreCase(earlier, name); })) {
            throw std::runtime_error("Duplicate attribute '" + name + "'");
        }
    }
}

// Services, command and elements are taken by value, so the routine's frame holds its own copies
// across yields; data is a plain reference.
core::Routine TreeCommands::Run(ViewerModelServices services, std::shared_ptr<ApiCommand> command,
                                std::shared_ptr<const std::vector<ElementIdentifier>> elements,
                                core::OrderedJson& data) {
    const std::string name = CommandName(command->Command);
    switch (command->Command) {
        case CommandType::GetTreeConfiguration: {
            core::OrderedJson keys = core::OrderedJson::array();
            // Without an active key list the answer is an empty array, not an error.
            if (const attributes::KeyList active = Keys(services).ActiveAttributeKeys()) {
                for (const std::string& key : *active) {
                    keys.push_back(key);
                }
            }
            data["TreeConfiguration"] = std::move(keys);
            co_return;
        }
        case CommandType::SetTreeConfiguration: {
            std::vector<std::string> wanted;
            for (const ParameterValue& value : command->Parameters) {
                // Parameters that are not texts are skipped without an error.
                if (const auto* key = std::get_if<std::string>(&value)) {
                    wanted.push_back(*key);
                }
            }
            attributes::IAttributeKeyRepository& keys = Keys(services);
            const attributes::KeyList all = keys.AllAttributeKeysList();
            // With no key list at all, every wanted name counts as unknown, while an empty request
            // still passes and sets an empty list of levels. The check must come before
            // SetAttributeKeys, so that a refused request changes nothing.
            CheckTreeConfiguration(wanted, all ? *all : std::vector<std::string>{});
            keys.SetAttributeKeys(wanted);
            co_return;
        }
        case CommandType::GetTreeRootNode: {
            const std::shared_ptr<trees::AttributeTree> tree = Tree(services);
            data[name] = Node(*tree, tree->Root());
            co_return;
        }
        case CommandType::GetTreeStructure: {
            const std::shared_ptr<trees::AttributeTree> tree = Tree(services);
            const auto* storage = Current(services.Elements);
            if (storage == nullptr) {
                throw std::runtime_error("No model is loaded");
            }
            // Only the call matters here, not its result: the root is asked for before nodes are
            // looked up by element.
            tree->Root();
            core::OrderedJson paths = core::OrderedJson::object();
            for (const ElementIdentifier& element : *elements) {
                // The answer is keyed by element uid, so a client can match each path to its
                // object whatever the order.
                const std::string uid = storage->GetUid(element).ToString();
                if (element.Source != model::elements::ElementSource::ThreeD) {
                    // Not in the model hierarchy: an empty path.
                    paths[uid] = core::OrderedJson::array();
                    continue;
                }
                // The folders above the element are loaded and expanded on the way.
                const auto node = tree->GetElementNode(tree->GetAttributeNodeIdentifier(element));
                // The callback and this frame share the list. It is filled while the yielded
                // routine runs and must not be read before the yield returns.
                auto path = std::make_shared<NodeList>();
                core::Routine expanding =
                    node->GetTreeStructure([path](const NodeList& nodes) { *path = nodes; });
                co_yield std::move(expanding);
                paths[uid] = Nodes(*tree, *path);
            }
            data[name] = std::move(paths);
            co_return;
        }
        case CommandType::GetTreeFolderSiblings:
        case CommandType::GetTreeFolderChildren:
        case CommandType::GetTreeNodesOfFolder: {
            const std::shared_ptr<trees::AttributeTree> tree = Tree(services);
            // As above, the root is requested before the folder is looked up by uid.
            tree->Root();
            const AttributeNodeIdentifier folder = FolderNamed(*tree, *command);
            // Lists the objects the tree gives for the folder, without expanding it.
            if (command->Command == CommandType::GetTreeNodesOfFolder) {
                core::OrderedJson nodes = core::OrderedJson::array();
                for (const ElementIdentifier& element : tree->GetSubElements(folder)) {
                    nodes.push_back(Node(*tree, tree->GetAttributeNodeIdentifier(element)));
                }
                data[name] = std::move(nodes);
                co_return;
            }
            if (command->Command == CommandType::GetTreeFolderChildren) {
                core::Routine expanding = Expand(tree, folder);
                // Children are read only after this yield; before it the folder may not have
                // loaded them.
                co_yield std::move(expanding);
                data[name] = Children(*tree, folder);
                co_return;
            }
            auto siblings = std::make_shared<NodeList>();
            // The siblings arrive through a callback, in the same way as the paths of
            // GetTreeStructure.
            core::Routine expanding = tree->GetFolderNode(folder)->GetSiblings(
                [siblings](const NodeList& nodes) { *siblings = nodes; });
            co_yield std::move(expanding);
            data[name] = Nodes(*tree, *siblings);
            co_return;
        }
        default:
            throw std::logic_error("not a tree command");
    }
}

}  // namespace qzr::api
