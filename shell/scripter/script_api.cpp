/*
 * Puts class tables and helper routines into the Pascal registry and keeps what they need at run
 * time. Two function-local statics are shared by the whole process: the list of registered class
 * names, which yields the type ids, and a weak reference to the current data session. Table
 * functions only describe classes; RegisterScriptClassTable enters one in the registry and leaves
 * behind a getter for its global object. Getters and routines look up the session when a script
 * calls them, so SetScriptDataSession can switch sessions without a new registration.
 */
#include "shell/scripter/script_api.h"

#include <QStringList>
#include <QVariant>

#include "data/running_generator.h"
#include "data/session/data_session.h"
#include "generation/html_utils.h"
#include "platform/rtl/exception.h"
#include "shell/scripter/script_api_data.h"
#include "shell/scripter/script_api_editor.h"
#include "shell/scripter/script_api_search.h"

namespace vlx::shell {

using pascal::TCallArgs;
using pascal::TValue;

namespace {

// A name's position decides its type id, so names are only appended; removing or sorting them
// would change ids already handed out.
QStringList& TypeNames() {
  static QStringList names;
  return names;
}

// Weak, so the script registry does not keep a session alive: lock() gives null once the last
// owner has let go.
std::weak_ptr<data::TVlxDataSession>& CurrentDataSession() {
  static std::weak_ptr<data::TVlxDataSession> session;
  return session;
}

}  // namespace

// The id is the position plus one, which leaves 0 free for an unknown name: the third class
// registered has index 2 and id 3. The comparison is case-sensitive, unlike Pascal names.
int ScriptTypeIdOf(const QString& aClassName) {
  const qsizetype i = TypeNames().indexOf(aClassName, 0);
  return i < 0 ? 0 : int(i) + 1;
}

// The inverse of ScriptTypeIdOf: id 3 reads index 2. Zero, negative ids and ids past the end give
// a null string.
QString ScriptTypeNameOf(int aTypeId) {
  return aTypeId > 0 && aTypeId <= TypeNames().size() ? TypeNames().at(aTypeId - 1) : QString();
}

void SetScriptDataSession(const std::shared_ptr<data::TVlxDataSession>& aSession) { CurrentDataSession() = aSession; }

// The reference does not own the session: the local shared_ptr ends with this call, so another
// owner must hold the session while the caller uses it.
data::TVlxDataSession& ScriptDataSession() {
  std::shared_ptr<data::TVlxDataSession> session = CurrentDataSession().lock();
  if (!session) throw rtl::Exception(QStringLiteral("The scripts have no data session"));
  return *session;
}

int RegisterScriptClassTable(pascal::TPascalRegistry& aRegistry, const TVlxScriptClassTable& aTable) {
  // These come first because the signatures of the members registered below may name the types
  // declared here.
  if (!aTable.FDeclarationsBefore.isEmpty()) aRegistry.RegisterDeclarations(aTable.FDeclarationsBefore);
  pascal::THostClassDef def;
  def.FName = aTable.FName;
  def.FParent = aTable.FParent;
  def.FDeleter = aTable.FDeleter;
  def.FMethods = aTable.FMethods;
  def.FProperties = aTable.FProperties;
  pascal::TClassInfo* cls = aRegistry.RegisterClass(def);
  if (!aTable.FGlobalName.isEmpty()) {
    // The function pointer is copied out because the getter runs long after this call, when aTable
    // may be gone.
    const TVlxScriptGlobalFn object = aTable.FGlobalObject;
    aRegistry.RegisterVariable(aTable.FGlobalName, aTable.FName, [cls, object]() {
      // The lock holds the session for the length of one read. Without a session or an object
      // function the script gets an empty value instead of an exception.
      const std::shared_ptr<data::TVlxDataSession> session = CurrentDataSession().lock();
      return session && object ? pascal::WrapHostObject(cls, object(*session)) : TValue();
    });
  }
  // A class registered again under the same name keeps its first id instead of getting a second
  // entry.
  if (!TypeNames().contains(aTable.FName)) TypeNames().append(aTable.FName);
  return ScriptTypeIdOf(aTable.FName);
}

// aFilter is a function that returns the filter. The routines write aFilter()(...), first fetching
// the current filter and then applying it, so none of them holds on to a strings service.
void RegisterScriptHelperFunctions(pascal::TPascalRegistry& aRegistry, std::function<TVlxFilterFn()> aFilter) {
  using namespace generation;
  auto& r = aRegistry;
  r.RegisterRoutine(QStringLiteral("function HTMLEncode(const AStr: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLEncode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLDecode(const AStr: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLDecode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLEscape(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(HTMLEscape(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HTMLToText(HtmlInput: string): string;"),
                    [](TCallArgs& a) {
                      // A topic's piece whose text the generator made beforehand (on its workers).
                      const QString html = a.Str(0);
                      // A prepared text is used only when a session exists, a generator is running
                      // and TakeHtmlPieceText accepts this exact html. In every other case the
                      // text is converted here, so scripts can call the routine outside a
                      // generator run.
                      const std::shared_ptr<data::TVlxDataSession> session = CurrentDataSession().lock();
                      data::IVlxRunningGenerator* generator = session ? session->RunningGenerator() : nullptr;
                      QString text;
                      if (generator && generator->TakeHtmlPieceText(html, text)) a.SetResult(text);
                      else a.SetResult(HTMLToText(html));
                    });
  r.RegisterRoutine(QStringLiteral("function JSEncode(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(JSEncode(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function JSEscapeQuote(S: string): string;"),
                    [](TCallArgs& a) { a.SetResult(JSEscapeQuote(a.Str(0))); });
  r.RegisterRoutine(QStringLiteral("function HexToTColor(sColor : string) : TColor;"),
                    [](TCallArgs& a) { a.SetResult(std::int64_t(HexToTColor(a.Str(0)))); });
  r.RegisterRoutine(QStringLiteral("function TColorToHex(Color : TColor) : string; overload;"),
                    [](TCallArgs& a) { a.SetResult(TColorToHex(TColor(a.Int(0)))); });
  r.RegisterRoutine(QStringLiteral("function TColorToHex(Color : string) : string; overload;"),
                    [](TCallArgs& a) { a.SetResult(TColorToHex(a.Str(0))); });
  // Underscores are kept and dashes dropped, which matches the defaults of
  // FilterAlphaNumericString: both routines give the same result when called with only the string
  // and the spaces flag.
  r.RegisterRoutine(QStringLiteral("function FilterString(aStr: string; const doKeepSpaces: Boolean = False): string;"),
                    [aFilter](TCallArgs& a) { a.SetResult(aFilter()(a.Str(0), a.Bool(1), true, false)); });
  r.RegisterRoutine(
      QStringLiteral("function FilterAlphaNumericString(aStr: string; const doKeepSpaces: Boolean = False; "
                     "const doKeepUnderscore: Boolean = True; const doKeepDash: Boolean = False): string;"),
      [aFilter](TCallArgs& a) { a.SetResult(aFilter()(a.Str(0), a.Bool(1), a.Bool(2), a.Bool(3))); });
  r.RegisterDeclarations(QStringLiteral("type TVlxIntegerArray = array of Integer;"));
}

std::vector<TVlxScriptClassTable> ProjectClassTables(pascal::TPascalRegistry& aRegistry) {
  // Project classes of later subsystems take their place here, in the order scripts expect.
  std::vector<TVlxScriptClassTable> tables = DataClassTables(aRegistry);
  // The loop keeps the temporary vector alive until it ends, so its tables can be moved out one by
  // one.
  for (TVlxScriptClassTable& t : EditorClassTables(aRegistry)) tables.push_back(std::move(t));
  tables.push_back(SearchIndexClassTable());
  return tables;
}

// RegisterAll does not take this joined list: it registers the first table at once and leaves the
// project tables for the deferred step.
std::vector<TVlxScriptClassTable> ScriptApiClassTables(pascal::TPascalRegistry& aRegistry) {
  std::vector<TVlxScriptClassTable> tables{GeneratorInfoClassTable(aRegistry)};
  for (TVlxScriptClassTable& t : ProjectClassTables(aRegistry)) tables.push_back(std::move(t));
  return tables;
}

}  // namespace vlx::shell
