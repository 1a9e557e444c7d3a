// Makes fixture.vlx in the current folder: nested topics, one hidden from the table of contents,
// one never generated and one that is a web address (bodies link to both), help ids with "-",
// links between topics, a picture, a variable, sections for some builds only, keywords and a
// build of the code kind.
// Bodies are written in the stored form's text variant (UTF-16 hexadecimal runs).

function Hex(const aText: string): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(aText) do
    Result := Result + IntToHex(Ord(aText[i]) and $FF, 2) + IntToHex(Ord(aText[i]) shr 8, 2);
end;

// A new paragraph.
function Para(const aText: string): string;
begin
  Result := '0 1 0 8 3 0'#13#10 + Hex(aText) + #13#10;
end;

// Text that goes on in the paragraph.
function More(const aText: string): string;
begin
  Result := '0 1 -1 9 3 0'#13#10 + Hex(aText) + #13#10;
end;

// A link to a topic in the paragraph (text style 4 is a jump style).
function Link(const aText, aTopicId: string): string;
begin
  Result := '4 1 -1 9 3 "topiclink,' + aTopicId + ',,"'#13#10 + Hex(aText) + #13#10;
end;

const
  PngHex = '89504E470D0A1A0A0000000D4948445200000002000000020802000000FDD49A730000001049444154789C6338C1C505440C100A001B160371384C6E440000000049454E44AE426082';

// A picture of the library (a small PNG kept in the project) under that caption; its id.
function NewPicture(const aCaption: string): string;
var
  s: TMemoryStream;
  t: string;
  i: Integer;
begin
  Result := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemCaption(Result, aCaption);
  VlxLibraryItems.SetItemKind(Result, 1);
  VlxLibraryItems.SetItemSource(Result, 1);
  VlxLibraryItems.SetItemExtension(Result, 'png');
  t := '';
  for i := 0 to Length(PngHex) div 2 - 1 do
    t := t + Chr(StrToInt('$' + Copy(PngHex, 2 * i + 1, 2)));
  s := TMemoryStream.Create;
  try
    s.Write(t, Length(t));
    s.Position := 0;
    VlxLibraryItems.SetItemContent(Result, s);
  finally
    s.Free;
  end;
end;

// The library picture anId with its alternative text.
function Picture(const anId, anAlt: string): string;
begin
  Result := '-3 5 -1 1 0 0 1'#13#10 + anId + #13#10'TPngImage'#13#10'width=40'#13#10'alt=' + anAlt + #13#10 +
    PngHex + #13#10;
end;

// The editor's document becomes aBody, with the caret at its end for what is inserted next.
procedure LoadBody(aEditor: TObject; const aTopicId, aBody: string);
var
  s: TMemoryStream;
  t: string;
begin
  s := TMemoryStream.Create;
  try
    t := '-8 1 3 2'#13#10 + aBody;
    s.Write(t, Length(t));
    s.Position := 0;
    if not VlxEditor.SetContent(aEditor, s) then
      printfln('cannot read the body of %s', [aTopicId]);
    VlxEditor.MoveCarretToEnd(aEditor);
  finally
    s.Free;
  end;
end;

procedure SetBody(aEditor: TObject; const aTopicId, aBody: string);
begin
  LoadBody(aEditor, aTopicId, aBody);
  VlxEditor.SetAsTopicContent(aEditor, aTopicId);
end;

function NewTopic(const aCaption, aHelpId, aParent: string): string;
begin
  Result := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(Result, aCaption);
  VlxTopics.SetTopicHelpId(Result, aHelpId);
  if aParent <> '' then
    VlxTopics.MoveTopic(Result, aParent, vtamAddChild);
end;

var
  e: TObject;
  welcome, start, install, linux, hidden, draft, site, reference, options, product, logo, k: string;
begin
  VlxProjects.NewProject('fixture.vlx');
  VlxProjects.SetProjectTitle('Fixture Guide');
  VlxProjects.SetProjectCopyright('Copyright Fixture Makers');

  welcome := NewTopic('Welcome', 'welcome', '');
  start := NewTopic('Getting started', 'getting-started', '');
  install := NewTopic('Install the tool', 'install-the-tool', start);
  linux := NewTopic('Linux notes', 'linux-notes', install);
  hidden := NewTopic('Hidden notes', 'hidden-notes', '');
  VlxTopics.SetTopicVisibility(hidden, 1);
  draft := NewTopic('Draft notes', 'draft-notes', '');
  VlxTopics.SetTopicVisibility(draft, 2);
  site := NewTopic('Project site', 'project-site', '');
  VlxTopics.SetTopicKind(site, 2);
  VlxTopics.SetTopicUrlLink(site, 'https://example.org/docs');
  reference := NewTopic('Reference', 'reference', '');
  options := NewTopic('Command options', 'command-options', reference);
  VlxProjects.SetProjectDefaultTopic(welcome);

  product := VlxLibraryItems.CreateItem;
  VlxLibraryItems.SetItemKind(product, 5);
  VlxLibraryItems.SetItemSource(product, 1);
  VlxLibraryItems.SetItemCaption(product, 'Product name');
  VlxLibraryItems.SetItemContentFromText(product, 'Fixture Studio');

  logo := NewPicture('logo');
  e := VlxEditor.CreateTemporaryEditor;
  try
    SetBody(e, welcome, Para('Welcome to the fixture guide.') + More(' Read ') +
      Link('Getting started', start) + More(' first.') + Para('The logo: ') + Picture(logo, 'Fixture logo') +
      Para('News are on ') + Link('the project site', site) + More('.'));
    SetBody(e, start, Para('Before you begin, ') + Link('install the tool', install) + More('.'));
    SetBody(e, install, Para('Download the package and run the installer.') +
      Para('See the ') + Link('Linux notes', linux) + More(' on Linux.'));
    SetBody(e, linux, Para('On Linux the tool needs a terminal.') + Para('Back to ') +
      Link('the start', welcome) + More('.') + Para('The ') + Link('draft notes', draft) + More(' are not out yet.'));
    SetBody(e, hidden, Para('These hidden notes mention zanzibar, a word no other page holds.'));
    // One section for web sites, one for every other build, left open: it ends with the topic.
    LoadBody(e, reference, Para('Every command and option.'));
    VlxEditor.InsertCondition(e, 'IF', 'html');
    VlxEditor.InsertHyperLinkToUrl(e, 'The web edition', 'https://example.org/web');
    VlxEditor.InsertCondition(e, 'IF NOT', 'html');
    VlxEditor.InsertHyperLinkToUrl(e, 'The printed edition', 'https://example.org/print');
    VlxEditor.SetAsTopicContent(e, reference);
    LoadBody(e, options, Para('The options of the command line: verbose, silent and log. They work in '));
    VlxEditor.InsertLibraryItem(e, product, False);
    VlxEditor.SetAsTopicContent(e, options);
  finally
    VlxEditor.DestroyTemporaryEditor(e);
  end;

  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'installation');
  VlxTopicsKeywords.AssociateTopicWithKeyword(install, k);
  VlxTopicsKeywords.AssociateTopicWithKeyword(linux, k);
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, 'options');
  VlxTopicsKeywords.AssociateTopicWithKeyword(options, k);

  k := VlxBuilds.CreateBuild;
  VlxBuilds.SetBuildName(k, 'Build code');
  VlxBuilds.SetBuildKind(k, 'code');

  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
end.
