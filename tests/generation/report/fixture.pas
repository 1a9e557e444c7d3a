// Makes report.vlx in the current folder: five topics on two levels, one hidden from the table of
// contents and one that is a web address (a body links to it), help ids with a point and a blank and two that escape
// alike, a link to a topic and a web link, a table, and the report builds:
//   "Build word documentation"  DOCX (a new project's own build)
//   "Build rtf documentation"   RTF ("GenerateRTFFormat")
//   "Build pdf documentation"   PDF (a new project's own build)
//   "PDF without bookmarks"     PDF with "DoNotGenerateBkm"
//   "PDF single page"           PDF with "PdfPageLayout" 0 and "PdfPageMode" 1
//   "PDF embedding Arial"       PDF whose exclusion list leaves Arial out
// Bodies are written in the stored form's text variant (UTF-16 hexadecimal runs).

function Hex(const aText: string): string;
var
  i: Integer;
begin
  Result := '';
  for i := 1 to Length(aText) do
    Result := Result + IntToHex(Ord(aText[i]) and $FF, 2) + IntToHex(Ord(aText[i]) shr 8, 2);
end;

function Para(const aText: string): string;
begin
  Result := '0 1 0 8 3 0'#13#10 + Hex(aText) + #13#10;
end;

function More(const aText: string): string;
begin
  Result := '0 1 -1 9 3 0'#13#10 + Hex(aText) + #13#10;
end;

function Link(const aText, aTopicId: string): string;
begin
  Result := '4 1 -1 9 3 "topiclink,' + aTopicId + ',,"'#13#10 + Hex(aText) + #13#10;
end;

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

// The editor's document becomes a table of two rows (from the XML form) with aBody after it.
procedure LoadTableAndBody(aEditor: TObject; const aBody: string);
var
  x: TStringList;
  s: TMemoryStream;
  t: string;
begin
  x := TStringList.Create;
  s := TMemoryStream.Create;
  try
    x.Text := '<vlxdoc><document><table rows="2" cols="2"><row><cell><utext>Package</utext></cell>' +
      '<cell><utext>Size</utext></cell></row><row><cell><utext>tool.deb</utext></cell>' +
      '<cell><utext>12 MB</utext></cell></row></table></document></vlxdoc>';
    x.SaveToFile('table.xml');
    VlxEditor._LoadFromXml(aEditor, 'table.xml');
    VlxEditor.MoveCarretToEnd(aEditor);
    t := '-8 1 3 2'#13#10 + aBody;
    s.Write(t, Length(t));
    s.Position := 0;
    if not VlxEditor.InsertStream(aEditor, s) then
      printfln('cannot insert after the table', []);
  finally
    s.Free;
    x.Free;
  end;
end;

function NewTopic(const aCaption, aHelpId, aParent: string): string;
begin
  Result := VlxTopics.CreateTopic;
  VlxTopics.SetTopicCaption(Result, aCaption);
  VlxTopics.SetTopicHelpId(Result, aHelpId);
  if aParent <> '' then
    VlxTopics.MoveTopic(Result, aParent, vtamAddChild);
end;

function NewBuild(const aName, aKind: string): string;
begin
  Result := VlxBuilds.CreateBuild;
  VlxBuilds.SetBuildKind(Result, aKind);
  VlxBuilds.SetBuildName(Result, aName);
end;

var
  e: TObject;
  welcome, start, install, hidden, site, k: string;
begin
  VlxProjects.NewProject('report.vlx');
  VlxProjects.SetProjectTitle('Report Guide');
  VlxProjects.SetProjectAuthor('Fixture Makers');

  welcome := NewTopic('Welcome', 'welcome.page', '');
  start := NewTopic('Getting started', 'getting started', '');
  install := NewTopic('Install the tool', 'install-tool', start);
  hidden := NewTopic('Hidden notes', 'install_tool', start);
  VlxTopics.SetTopicVisibility(hidden, 1);
  site := NewTopic('Project site', 'project-site', '');
  VlxTopics.SetTopicKind(site, 2);
  VlxTopics.SetTopicUrlLink(site, 'https://example.org/docs');
  VlxProjects.SetProjectDefaultTopic(welcome);

  e := VlxEditor.CreateTemporaryEditor;
  try
    LoadBody(e, welcome, Para('Welcome to the report guide.') + More(' Read ') + Link('Getting started', start) +
      More(' first.'));
    VlxEditor.InsertHyperLinkToUrl(e, 'The web edition', 'https://example.org/web');
    VlxEditor.SetAsTopicContent(e, welcome);
    LoadBody(e, start, Para('Before you begin, ') + Link('install the tool', install) + More('. News are on ') +
      Link('the project site', site) + More('.'));
    VlxEditor.SetAsTopicContent(e, start);
    LoadTableAndBody(e, Para('Download the package and run the installer.'));
    VlxEditor.SetAsTopicContent(e, install);
    LoadBody(e, hidden, Para('These hidden notes mention zanzibar.'));
    VlxEditor.SetAsTopicContent(e, hidden);
  finally
    VlxEditor.DestroyTemporaryEditor(e);
  end;

  k := NewBuild('Build rtf documentation', 'word');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'GenerateRTFFormat', '1');
  k := NewBuild('PDF without bookmarks', 'pdf');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'DoNotGenerateBkm', '1');
  k := NewBuild('PDF single page', 'pdf');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'PdfPageLayout', '0');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'PdfPageMode', '1');
  k := NewBuild('PDF embedding Arial', 'pdf');
  VlxBuildsMeta.SetItemMetaStringValue(k, 'PdfFontEmbedExclude', 'Courier');

  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
end.
