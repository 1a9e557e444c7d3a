// The bundled sample project in its source form: run in a folder, it makes guide.vlx there, a
// short user guide of vlx6 itself with nested topics, links between them, a picture, a page
// hidden from the table of contents, a web address in the contents and a keyword index.
//   vlx6 --silent script --file=samples/guide.pas
//   vlx6 guide.vlx --silent build --only="Build html documentation"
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

// A heading paragraph (text style 1).
function Heading(const aText: string): string;
begin
  Result := '1 1 0 8 3 0'#13#10 + Hex(aText) + #13#10;
end;

function More(const aText: string): string;
begin
  Result := '0 1 -1 9 3 0'#13#10 + Hex(aText) + #13#10;
end;

function Link(const aText, aTopicId: string): string;
begin
  Result := '4 1 -1 9 3 "topiclink,' + aTopicId + ',,"'#13#10 + Hex(aText) + #13#10;
end;

function WebLink(const aText, anAddress: string): string;
begin
  Result := '4 1 -1 9 3 "urltopic,' + anAddress + ',blank,"'#13#10 + Hex(aText) + #13#10;
end;

// A small PNG (48 x 48, a page on a blue square), kept in the library as an included picture.
const
  PageIconHex = '89504E470D0A1A0A0000000D494844520000003000000030080300000060DC09B50000000C504C5445FFFFFF2563EBFFFFFF93C5FD155851A6000000314944415478DA6360A0036024018C6A204303130E30EC3530A301EA6B18F5F4A8A7473D3DAA81861A46EB382A6AA031000025DE0AE1821B0CC80000000049454E44AE426082';

// A library picture under that caption; its id. Bodies name library pictures by id: a stored
// body keeps no picture data of its own.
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
  for i := 0 to Length(PageIconHex) div 2 - 1 do
    t := t + Chr(StrToInt('$' + Copy(PageIconHex, 2 * i + 1, 2)));
  s := TMemoryStream.Create;
  try
    s.Write(t, Length(t));
    s.Position := 0;
    VlxLibraryItems.SetItemContent(Result, s);
  finally
    s.Free;
  end;
end;

// The library picture anId in a body, drawn 48 pixels wide, with its alternative text.
function Picture(const anId, anAlt: string): string;
begin
  Result := '-3 5 -1 1 0 0 1'#13#10 + anId + #13#10'TPngImage'#13#10'width=48'#13#10'alt=' + anAlt + #13#10 +
    PageIconHex + #13#10;
end;

procedure SetBody(aEditor: TObject; const aTopicId, aBody: string);
var
  s: TMemoryStream;
  t: string;
begin
  s := TMemoryStream.Create;
  try
    t := '-8 1 3 2'#13#10 + aBody;
    s.Write(t, Length(t));
    s.Position := 0;
    VlxEditor.SetContent(aEditor, s);
    VlxEditor.SetAsTopicContent(aEditor, aTopicId);
  finally
    s.Free;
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

procedure Keyword(const aCaption: string; const aTopics: array of string);
var
  k: string;
  i: Integer;
begin
  k := VlxKeywords.CreateKeyword;
  VlxKeywords.SetKeywordCaption(k, aCaption);
  for i := 0 to Length(aTopics) - 1 do
    VlxTopicsKeywords.AssociateTopicWithKeyword(aTopics[i], k);
end;

var
  e: TObject;
  welcome, start, install, first, writing, links, pictures, building, site, cmdline, reference,
    options, faq, web: string;
begin
  VlxProjects.NewProject('guide.vlx');
  VlxProjects.SetProjectTitle('Vellarix Sample Guide');
  VlxProjects.SetProjectCopyright('Sample project of Vellarix 6');

  welcome := NewTopic('Welcome', 'welcome', '');
  start := NewTopic('Getting started', 'getting-started', '');
  install := NewTopic('Installing vlx6', 'installing', start);
  first := NewTopic('Your first project', 'first-project', start);
  writing := NewTopic('Writing topics', 'writing-topics', '');
  links := NewTopic('Links between topics', 'links', writing);
  pictures := NewTopic('Pictures', 'pictures', writing);
  building := NewTopic('Building output', 'building-output', '');
  site := NewTopic('An HTML site', 'html-site', building);
  cmdline := NewTopic('The build command', 'build-command', building);
  reference := NewTopic('Reference', 'reference', '');
  options := NewTopic('Command-line options', 'command-line-options', reference);
  faq := NewTopic('Questions and answers', 'questions', '');
  VlxTopics.SetTopicVisibility(faq, 1);
  web := NewTopic('Debian packages', 'debian-packages', reference);
  VlxTopics.SetTopicKind(web, 2);
  VlxTopics.SetTopicUrlLink(web, 'https://packages.debian.org/bookworm/');
  VlxProjects.SetProjectDefaultTopic(welcome);

  e := VlxEditor.CreateTemporaryEditor;
  try
    SetBody(e, welcome,
      Para('This sample guide was written with Vellarix 6 and generated by the program''s own default HTML template.') +
      Para('Start with ') + Link('Getting started', start) + More(', then read how to ') +
      Link('write topics', writing) + More(' and how to ') + Link('build output', building) + More('.') +
      Para('Use the search box above: it works from the disk as well as from a web server.'));
    SetBody(e, start,
      Para('A project is one file that holds the topics, the keywords, the library and the builds.') +
      Para('Read ') + Link('Installing vlx6', install) + More(' first, then create ') +
      Link('your first project', first) + More('.'));
    SetBody(e, install,
      Para('On a fresh Debian 12 machine, run the set-up script of the source tree as root:') +
      Para('bash .ci/setup main') +
      Para('It installs the packages the build needs, builds vlx6 in Release and generates this guide.'));
    SetBody(e, first,
      Para('A script can create a project: VlxProjects.NewProject, VlxTopics.CreateTopic and VlxProjects.SaveProject.') +
      Para('This guide itself is made by such a script, samples/guide.pas.'));
    SetBody(e, writing,
      Para('A topic body is rich text: paragraphs, styles, lists, tables, pictures and links.') +
      Para('See ') + Link('Links between topics', links) + More(' and ') + Link('Pictures', pictures) + More('.'));
    SetBody(e, links,
      Para('A link names its target topic by id, so it survives a change of caption or help id.') +
      Para('In the generated site each link leads to the page of its topic, for example back to ') +
      Link('the welcome page', welcome) + More('.'));
    SetBody(e, pictures,
      Para('Pictures are kept in the project''s library and written beside the pages: ') +
      Picture(NewPicture('page-icon'), 'A page icon') + More(' is one of them.'));
    SetBody(e, building,
      Para('Every build names an output kind, a template and an output file.') +
      Para('Read about ') + Link('an HTML site', site) + More(' and ') + Link('the build command', cmdline) + More('.'));
    SetBody(e, site,
      Para('The default template writes one page per topic, the table of contents once as a script, a contents page, a keyword index and a search page.') +
      Para('Pages work on narrow screens, in light and dark schemes, and with the keyboard alone.'));
    SetBody(e, cmdline,
      Para('vlx6 guide.vlx --silent build --only="Build html documentation"') +
      Para('The options are listed in ') + Link('Command-line options', options) + More('.'));
    SetBody(e, reference, Para('The details of the command line.'));
    SetBody(e, options,
      Para('--silent never waits for a key; --verbose adds detail lines; --log=FILE appends every line to FILE.') +
      Para('--only and --except pick builds by name; --output, --template and --variable override a build for one run.'));
    SetBody(e, faq,
      Para('This page is hidden from the table of contents: links and the search still find it.') +
      Para('Questions are welcome on the project''s pages: ') + WebLink('example.org', 'https://example.org/') + More('.'));
  finally
    VlxEditor.DestroyTemporaryEditor(e);
  end;

  Keyword('installation', [install]);
  Keyword('links', [links, welcome]);
  Keyword('command line', [cmdline, options]);
  Keyword('pictures', [pictures]);

  VlxProjects.SaveProject;
  VlxProjects.CloseProject;
end.
