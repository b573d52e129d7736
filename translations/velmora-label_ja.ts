<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Batch</name>
    <message>
        <source>the output &apos;%1&apos; is the same as on line %2; give it another name</source>
        <translation>出力先「%1」は %2 行目と同じです。別の名前にしてください。</translation>
    </message>
    <message>
        <source>out of memory: the batch was stopped. Labels reported as written are whole; close other programs or make the batch smaller, and run it again</source>
        <translation>メモリーが足りなくなったため、一括作成を止めました。書き出したと報告したラベルは完全です。ほかのプログラムを閉じるか一括作成を小さくして、もう一度実行してください。</translation>
    </message>
    <message>
        <source>the output &apos;%1&apos; is a file an earlier row of this batch wrote; give this row another name</source>
        <translation>出力先「%1」は、この一括作成の前の行が書いたファイルです。この行には別の名前を付けてください。</translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message>
        <source>text follows a quoted value; write a &quot; inside a value as &quot;&quot;</source>
        <translation>引用符で囲んだ値の後ろに文字があります。値の中の &quot; は &quot;&quot; と書いてください。</translation>
    </message>
    <message>
        <source>the quote opened on line %1 is not closed before the end of the file; close it with &quot;</source>
        <translation>%1 行目で開いた引用符がファイルの終わりまで閉じていません。&quot; を閉じてください。</translation>
    </message>
    <message>
        <source>the file could not be read on from line %1 (%2)</source>
        <translation>ファイルを %1 行目から先が読めませんでした（%2）。</translation>
    </message>
    <message>
        <source>the row on line %1 does not end within %2 MiB; the rest of the file was not read</source>
        <translation>%1 行目の行が %2 MiB 以内で終わりません。ファイルの残りは読みませんでした。</translation>
    </message>
    <message>
        <source>a value is longer than %1 MiB; no label text is that long</source>
        <translation>%1 MiB より長い値があります。ラベルの文字がそれほど長いことはありません。</translation>
    </message>
    <message>
        <source>the row is longer than %1 MiB</source>
        <translation>行が %1 MiB より長くなっています。</translation>
    </message>
    <message>
        <source>the row has more than %1 values</source>
        <translation>行の値が %1 個を超えています。</translation>
    </message>
    <message>
        <source>parts of the row are not UTF-8; save the file again as UTF-8</source>
        <translation>この行に UTF-8 の文字として読めないところがあります。ファイルを UTF-8 で保存し直してください。</translation>
    </message>
    <message>
        <source>parts of the row are not %1 text; name the file&apos;s encoding with --encoding, or save the file again as UTF-8</source>
        <translation>行の一部が %1 の文字として読めません。--encoding でファイルの文字コードを指定するか、ファイルを UTF-8 で保存し直してください。</translation>
    </message>
    <message>
        <source>parts of the row are not UTF-8 but read as CP932 (Shift_JIS), as Japanese spreadsheets save CSV files; run again with --encoding cp932</source>
        <translation>行の一部が UTF-8 ではありませんが、日本語の表計算ソフトが CSV を保存するときの CP932（Shift_JIS）としては読めます。--encoding cp932 を付けてもう一度実行してください。</translation>
    </message>
</context>
<context>
    <name>CsvSchema</name>
    <message>
        <source>cannot read line 1, the header: %1</source>
        <translation>1 行目（見出し）を読めません: %1</translation>
    </message>
    <message>
        <source>--column %1=%2: the header has no column &apos;%2&apos;; its names are %3</source>
        <translation>--column %1=%2: 見出しに「%2」の列がありません。見出しの名前は %3 です</translation>
    </message>
    <message>
        <source>&apos;%1&apos; appears twice in the header; name each column once</source>
        <translation>見出しに「%1」が 2 回あります。1 回にしてください。</translation>
    </message>
    <message>
        <source>%1 in the header would be ignored, which --strict refuses; the columns are %2, and --column KEY=HEADER reads one from a header of your own</source>
        <translation>見出しの %1 は使わない列になるので、--strict では断ります。列は %2 で、独自の見出しの列は --column キー=見出し で読めます</translation>
    </message>
    <message>
        <source>the header has no output column; add an output column naming the file to write</source>
        <translation>見出しに output の列がありません。保存するファイルの名前を書く output の列を足してください。</translation>
    </message>
    <message>
        <source>--columns names no output column; add output, the file each row writes</source>
        <translation>--columns に output の列がありません。行ごとに書き出すファイルの列 output を加えてください</translation>
    </message>
    <message>
        <source>--column takes KEY=HEADER, such as line1=Room, not &apos;%1&apos;</source>
        <translation>--column には「%1」ではなく、line1=部屋名 のように キー=見出し を渡してください</translation>
    </message>
    <message>
        <source>--column %1: &apos;%2&apos; is not a column name; the names are %3</source>
        <translation>--column %1: 「%2」は列の名前ではありません。使える名前は %3 です</translation>
    </message>
    <message>
        <source>--column %1: give the header after the =, as the CSV file writes it</source>
        <translation>--column %1: = のあとに、CSV ファイルに書いてあるとおりの見出しを書いてください</translation>
    </message>
    <message>
        <source>--column %1 is given twice; map each column once</source>
        <translation>--column %1 が 2 回あります。列ごとに 1 回にしてください</translation>
    </message>
    <message>
        <source>--column %1 and %2 both read &apos;%3&apos;; give each its own header</source>
        <translation>--column %1 と %2 がどちらも「%3」を読みます。それぞれ別の見出しにしてください</translation>
    </message>
    <message>
        <source>--columns: &apos;%1&apos; is not a column name; the names are %2, and an empty one skips a field</source>
        <translation>--columns: 「%1」は列の名前ではありません。使える名前は %2 で、空の名前はその欄を飛ばします</translation>
    </message>
    <message>
        <source>--columns names %1 twice; name each column once</source>
        <translation>--columns に %1 が 2 回あります。列ごとに 1 回にしてください</translation>
    </message>
    <message>
        <source>--columns names no column; give the columns in the file&apos;s order, such as number,line1,,line2</source>
        <translation>--columns に列の名前がありません。number,line1,,line2 のように、ファイルの列を順に書いてください</translation>
    </message>
    <message>
        <source>the file has no header row; write column names such as %1 on line 1</source>
        <translation>見出しの行がありません。1 行目に %1 のような列の名前を書いてください。</translation>
    </message>
    <message>
        <source>ignoring %1 in the header; the columns are %2, and --column KEY=HEADER reads one from a header of your own</source>
        <translation>見出しの %1 は使いません。列は %2 で、独自の見出しの列は --column キー=見出し で読めます</translation>
    </message>
    <message>
        <source>the row has %1 fields; give it %2, as many as --columns names</source>
        <translation>この行の欄は %1 個です。--columns の名前と同じ %2 個にしてください</translation>
    </message>
    <message>
        <source>the row has %1 fields; give it %2, as many as the header</source>
        <translation>列が %1 個あります。見出しと同じ %2 個にしてください。</translation>
    </message>
</context>
<context>
    <name>FileBytes</name>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>名前付きパイプ（FIFO）</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ソケット</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>キャラクタデバイス</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ブロックデバイス</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>ファイル以外のもの</translation>
    </message>
    <message>
        <source>could not read &apos;%1&apos;: %2</source>
        <translation>「%1」を読めませんでした: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is %2, not a template file; give a file</source>
        <translation>「%1」は%2で、テンプレートファイルではありません。ファイルを指定してください</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is larger than %2 kB, too large for a template file</source>
        <translation>「%1」は %2 kB より大きく、テンプレートファイルとしては大きすぎます</translation>
    </message>
    <message>
        <source>nothing was written to the pipe &apos;%1&apos;; give the template as a file</source>
        <translation>パイプ「%1」には何も書き込まれていません。テンプレートはファイルで指定してください</translation>
    </message>
    <message>
        <source>a link that leads nowhere (%1)</source>
        <translation>行き先のないリンク（%1）</translation>
    </message>
</context>
<context>
    <name>FolderBeneath</name>
    <message>
        <source>could not open or create the folder &apos;%1&apos; (%2); check the names and the permissions above it</source>
        <translation>フォルダー「%1」を開くことも作ることもできませんでした（%2）。名前と、その上のフォルダーの権限を確かめてください</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link (to &apos;%2&apos;); this system cannot tell safely where links lead (no openat2), so no link below --out-dir is followed; give --allow-outside to follow it</source>
        <translation>「%1」はシンボリックリンクです（リンク先「%2」）。このシステムにはリンクの行き先を安全に確かめる手段（openat2）がないため、--out-dir の下のリンクはたどりません。たどるには --allow-outside を付けてください</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a symbolic link to &apos;%2&apos;, which leads outside the output folder &apos;%3&apos;; give --allow-outside to write there</source>
        <translation>「%1」は「%2」を指すシンボリックリンクで、出力フォルダー「%3」の外へ出ます。そこに書くには --allow-outside を付けてください</translation>
    </message>
</context>
<context>
    <name>Invocation</name>
    <message>
        <source>Number (up to %1 characters).</source>
        <translation>番号（%1 文字まで）。</translation>
    </message>
    <message>
        <source>Line %1 (up to %2 characters).</source>
        <translation>%1 行目（%2 文字まで）。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終わる。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>バージョンを表示して終わる。</translation>
    </message>
    <message>
        <source>Background number 0-%1 (default 0).</source>
        <translation>背景の番号 0〜%1（既定 0）。</translation>
    </message>
    <message>
        <source>Fill the texts left out (options not given, columns the CSV lacks) with the editor&apos;s start-up texts.</source>
        <translation>省いた文字（付けなかったオプション、CSV にない列）をエディターの起動時の文字にする。</translation>
    </message>
    <message>
        <source>File to write; - writes to standard output.</source>
        <translation>保存するファイル。- なら標準出力に書く。</translation>
    </message>
    <message>
        <source>Make the missing folders of -o FILE, as mkdir -p does.</source>
        <translation>-o FILE のないフォルダーを mkdir -p と同じく作る。</translation>
    </message>
    <message>
        <source>Make one label per row of a CSV file; - reads standard input.</source>
        <translation>CSV ファイルのすべての行からラベルを作る。- なら標準入力から読む。</translation>
    </message>
    <message>
        <source>Folder for relative output names, made when missing (default: current folder).</source>
        <translation>相対の出力名の基準のフォルダー。なければ作る（既定: 現在のフォルダー）。</translation>
    </message>
    <message>
        <source>Let the CSV name outputs outside --out-dir (absolute, with .., or through a link that leads out).</source>
        <translation>CSV が --out-dir の外（絶対パス、.. で上がる名前、外へ出るリンクの先）に書くのを許す。</translation>
    </message>
    <message>
        <source>Character set of the CSV file, such as cp932 (Shift_JIS) from a Japanese spreadsheet (default: UTF-8; a BOM means UTF-8).</source>
        <translation>CSV ファイルの文字コード。日本語の表計算ソフトの cp932（Shift_JIS）など（既定: UTF-8。BOM があれば UTF-8）。</translation>
    </message>
    <message>
        <source>Read column KEY (such as line1) from the CSV&apos;s column headed HEADER, as the header writes it, in any language; repeat for more.</source>
        <translation>列 KEY（line1 など）を、CSV の見出しが HEADER の列から読む。見出しは書いてあるとおりに、どの言語でも。列ごとに繰り返せる。</translation>
    </message>
    <message>
        <source>The CSV has no header: its columns in order, such as number,line1,,line2 (an empty name skips that field).</source>
        <translation>CSV に見出しがない: その列を順に number,line1,,line2 のように書く（空の名前はその欄を飛ばす）。</translation>
    </message>
    <message>
        <source>Labels made at once (default: the CPUs this run may use, at most 8; at most 64).</source>
        <translation>同時に作る数（既定: この実行が使える CPU の数、ただし 8 まで。最大 64）。</translation>
    </message>
    <message>
        <source>Format bmp or png (default: by the extension).</source>
        <translation>形式 bmp か png（既定: 拡張子による）。</translation>
    </message>
    <message>
        <source>Replace files that exist.</source>
        <translation>既にあるファイルを置き換える。</translation>
    </message>
    <message>
        <source>Fail a label whose text runs off its room on the artwork, and refuse a CSV with columns no label takes.</source>
        <translation>文字が絵柄の枠からはみ出すラベルを失敗にし、使わない列のある CSV を断る。</translation>
    </message>
    <message>
        <source>Print nothing but errors: no progress, warnings or summary.</source>
        <translation>エラーのほかは何も表示しない（進み具合、警告、まとめを出さない）。</translation>
    </message>
    <message>
        <source>Makes 284x58 labels with the same pixels as the editor&apos;s export.

  %1 [-b N] [--number T] [--line1 T] [--line2 T] [--line3 T] -o FILE
  %1 --batch labels.csv [--out-dir DIR] [--jobs N]
  %1 --batch labels.csv --sheet A4 [--crop-marks] -o labels.pdf
  %1 --batch labels.csv --template Avery:L7160 [--first N]
      [--copies N] -o labels.pdf
  %1 --batch labels.csv [--sheet A4] --print[=QUEUE]
      [--print-option NAME=VALUE]

An omitted text is empty, so -o FILE alone draws the bare background;
--editor-texts fills omitted texts with the editor&apos;s start-up texts. The CSV
is UTF-8 (BOM allowed; --encoding cp932 reads a Japanese spreadsheet&apos;s) with
a header row naming background,number,line1,line2,line3,output in any order
(output required; a text column left out is an omitted text, an empty cell
an empty text); other columns are left out with a warning, or refused with
--strict. --column KEY=HEADER reads a column under a header of the file&apos;s
own, and --columns a file without a header. A line break inside quotes
breaks the label&apos;s line. Outputs may name sub-folders, which are made as
needed; they must lie inside --out-dir unless --allow-outside is given, and
a symbolic link there that leads outside is refused.

The format follows the extension .bmp/.png (none: BMP) or --format. Over-long
texts are not cut: that label fails. -o - writes the label to standard output,
which must not be a terminal. A text whose ink runs off its room on the
artwork (the number past the stripes, a line past the bar) gives a warning;
with --strict that label fails. A batch ends with a summary line.

Exit status: 0 every label written; 1 some label could not be made or
written; 2 usage error (unknown option, bad option value, unreadable CSV
file or header).</source>
        <translation>ラベル（284×58 ピクセル）をエディターの「出力」と同じ画素で作ります。

  %1 [-b N] [--number T] [--line1 T] [--line2 T] [--line3 T] -o FILE
  %1 --batch labels.csv [--out-dir DIR] [--jobs N]
  %1 --batch labels.csv --sheet A4 [--crop-marks] -o labels.pdf
  %1 --batch labels.csv --template Avery:L7160 [--first N]
      [--copies N] -o labels.pdf
  %1 --batch labels.csv [--sheet A4] --print[=QUEUE]
      [--print-option NAME=VALUE]

省いた文字は空になるので、-o FILE だけなら文字のない背景を描きます。--editor-texts を付けると、省いた文字はエディターの起動時の文字になります。CSV は UTF-8（BOM 可。日本語の表計算ソフトのものは --encoding cp932 で読めます）で、1 行目の見出しに background,number,line1,line2,line3,output を好きな順に書きます（output は必須。文字の列を省くと省いた文字と同じ、空の欄は空の文字）。ほかの列は警告を付けて使わず、--strict では断ります。--column KEY=HEADER でファイル独自の見出しの列を、--columns で見出しのないファイルを読めます。引用符の中の改行はラベルの改行になります。output にはサブフォルダーを書けて、なければ作ります。--allow-outside を付けない限り、--out-dir の中でなければならず、そこから外へ出るシンボリックリンクは断ります。

形式は拡張子 .bmp/.png（拡張子なしは BMP）か --format で決まります。長すぎる文字は切り詰めず、そのラベルを失敗にします。-o - はラベルを標準出力に書きます（端末には書きません）。文字が絵柄の枠からはみ出すと（番号が縞に、行がバーの先に）警告します。--strict ではそのラベルを失敗にします。一括の終わりにまとめを 1 行表示します。

終了ステータス: 0 すべて書き出した、1 作れない・書き出せないラベルがあった、2 使い方の誤り（知らないオプション、オプションの値の誤り、読めない CSV ファイルや見出し）。</translation>
    </message>
    <message>
        <source>Exit status 0 means every label written is on the disk, contents and name: a
single label is flushed with its folder before the program ends, a batch with
one flush of each filesystem it wrote to. A label that could not be made
durable is named and the exit status is 1.</source>
        <translation>終了ステータス 0 は、書き出したラベルがすべて中身も名前もディスクにあることを表します。1 枚のときはそのファイルとフォルダーを、まとめて作るときは書き出した先のファイルシステムごとに 1 回ずつ、終わる前にディスクへ書き込みます。ディスクに書き込めなかったラベルは名前を知らせ、終了ステータスを 1 にします。</translation>
    </message>
    <message>
        <source>--encoding: no character set is called &apos;%1&apos;; give utf-8, or cp932 for a CSV file from a Japanese spreadsheet</source>
        <translation>--encoding: 「%1」という文字コードはありません。utf-8 か、日本語の表計算ソフトの CSV ファイルなら cp932 を指定してください。</translation>
    </message>
    <message>
        <source>--format takes bmp or png</source>
        <translation>--format には bmp か png を指定してください。</translation>
    </message>
    <message>
        <source>cannot create the output folder &apos;%1&apos;; check its name and permissions</source>
        <translation>出力先のフォルダー「%1」を作れません。名前と権限を確かめてください。</translation>
    </message>
    <message>
        <source>give the PDF to write with -o FILE, or -o - for the standard output</source>
        <translation>書き出す PDF を -o FILE で、標準出力なら -o - で指定してください</translation>
    </message>
    <message>
        <source>--jobs takes a number of 1 or more</source>
        <translation>--jobs には 1 以上の数を指定してください。</translation>
    </message>
    <message>
        <source>give the file to write with -o FILE</source>
        <translation>保存するファイルを -o FILE で指定してください。</translation>
    </message>
    <message>
        <source>--list-templates takes one word to look for, not &apos;%1&apos;</source>
        <translation>--list-templates には探す語を 1 つだけ指定してください（「%1」ではなく）</translation>
    </message>
    <message>
        <source>no template catalogue is installed (the package glabels-data) and you have no templates of your own in ~/.glabels</source>
        <translation>テンプレート集（パッケージ glabels-data）がインストールされておらず、~/.glabels に自分のテンプレートもありません</translation>
    </message>
    <message>
        <source>no template&apos;s name or description holds &apos;%1&apos;</source>
        <translation>名前か説明に「%1」を含むテンプレートはありません</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;; pass texts with --line1 etc.</source>
        <translation>余分な引数「%1」があります。文字は --line1 などで渡してください。</translation>
    </message>
    <message>
        <source>will not write a picture to a terminal; redirect standard output to a file or a pipe</source>
        <translation>画像を端末には書き出しません。標準出力をファイルかパイプにつないでください。</translation>
    </message>
</context>
<context>
    <name>LabelOrder</name>
    <message>
        <source>cannot save in the format of the extension &apos;.%1&apos;; name the file .bmp or .png, or give --format bmp|png</source>
        <translation>拡張子「.%1」の形式では保存できません。名前を .bmp か .png にするか、--format bmp|png を付けてください。</translation>
    </message>
    <message>
        <source>the output name &apos;%1&apos; holds a NUL character, which no file name can hold; remove it</source>
        <translation>出力先の名前「%1」に NUL 文字があります。ファイル名には使えない文字なので、取り除いてください。</translation>
    </message>
    <message>
        <source>the output name &apos;%1&apos; holds characters the system&apos;s character set cannot write; rename it</source>
        <translation>出力先の名前「%1」に、システムの文字コードで書けない文字があります。名前を変えてください。</translation>
    </message>
    <message>
        <source>could not open the output folder &apos;%1&apos;</source>
        <translation>出力フォルダー「%1」を開けませんでした</translation>
    </message>
    <message>
        <source>background &apos;%1&apos; does not exist; use a number from 0 to %2</source>
        <translation>背景「%1」はありません。0 から %2 の番号にしてください。</translation>
    </message>
    <message>
        <source>%1 has %2 characters as the editor&apos;s box counts them: an emoji and other characters beyond the basic set count as two, and it has %4 of them; make it %3 at most (it was not cut, and this label was not made)</source>
        <translation>%1 はエディターの入力欄の数え方で %2 文字です。絵文字など基本の範囲の外の文字は 2 文字と数え、そういう文字が %4 個あります。%3 文字以内にしてください（切り詰めず、このラベルは作りませんでした）</translation>
    </message>
    <message>
        <source>%1 has %2 characters; make it %3 at most (it was not cut, and this label was not made)</source>
        <translation>%1 が %2 文字あります。%3 文字までにしてください（切り詰めずに、このラベルは作りませんでした）。</translation>
    </message>
    <message>
        <source>output is empty; give the name of the file to write</source>
        <translation>output が空です。保存するファイルの名前を書いてください。</translation>
    </message>
    <message>
        <source>the output name &apos;%1&apos; ends in &apos;/&apos;, so it names a folder; give the name of the file to write</source>
        <translation>出力名「%1」は / で終わるのでフォルダーを指しています。書き出すファイルの名前を指定してください</translation>
    </message>
    <message>
        <source>&apos;%1&apos; lies outside the output folder &apos;%2&apos;; give --allow-outside to write there</source>
        <translation>「%1」は出力先のフォルダー「%2」の外です。そこに書くには --allow-outside を付けてください。</translation>
    </message>
    <message>
        <source>%1 (with --strict this label was not written)</source>
        <translation>%1（--strict のため、このラベルは書き出しませんでした）</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>標準出力</translation>
    </message>
    <message>
        <source>could not save &apos;%1&apos;: the image could not be encoded</source>
        <translation>ファイル「%1」に保存できませんでした。理由: 画像を変換できませんでした。</translation>
    </message>
    <message>
        <source>could not create the folder &apos;%1&apos; (%2); check the names and the permissions above it</source>
        <translation>フォルダー「%1」を作れませんでした（%2）。名前と、上のフォルダーの権限を確かめてください。</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>out of memory: the program stopped. Labels already under their names are whole; close other programs or make the batch smaller, and run it again</source>
        <translation>メモリーが足りなくなったため、プログラムを止めました。既に名前の付いたラベルは完全です。ほかのプログラムを閉じるか一括作成を小さくして、もう一度実行してください。</translation>
    </message>
    <message>
        <source>Run %1 --help for usage.</source>
        <translation>使い方は %1 --help で確かめてください。</translation>
    </message>
    <message>
        <source>%1 written, %2 failed, %3 s</source>
        <translation>%1 枚を書き出し、%2 行は失敗、%3 秒</translation>
    </message>
</context>
<context>
    <name>NearestOption</name>
    <message>
        <source>unknown option %1</source>
        <translation>%1 というオプションはありません。</translation>
    </message>
    <message>
        <source>unknown option %1; did you mean %2?</source>
        <translation>%1 というオプションはありません。%2 のことですか？</translation>
    </message>
    <message>
        <source>unknown option %1; did you mean one of %2?</source>
        <translation>%1 というオプションはありません。%2 のどれかのことですか？</translation>
    </message>
</context>
<context>
    <name>OptionRegistry</name>
    <message>
        <source>--%1 cannot go with --batch; use a CSV column</source>
        <translation>--%1 は --batch と一緒には使えません。CSV の列に書いてください。</translation>
    </message>
    <message>
        <source>--%1 does not go with a PDF sheet</source>
        <translation>--%1 は PDF の用紙とは一緒に使えません</translation>
    </message>
    <message>
        <source>--jobs goes with --batch</source>
        <translation>--jobs は --batch と一緒に使います。</translation>
    </message>
    <message>
        <source>--%1 goes with --sheet or a PDF output</source>
        <translation>--%1 は --sheet か PDF の出力と一緒に使います</translation>
    </message>
    <message>
        <source>--%1 goes with --batch</source>
        <translation>--%1 は --batch と一緒に使います。</translation>
    </message>
    <message>
        <source>--%1 is for files and does not go with --print</source>
        <translation>--%1 はファイルのためのオプションで、--print とは一緒に使えません</translation>
    </message>
    <message>
        <source>--%1 goes with --print</source>
        <translation>--%1 は --print と一緒に使います</translation>
    </message>
    <message>
        <source>--scale is for bitmaps; to print sheets of larger labels use --scale-to</source>
        <translation>--scale は画像用です。用紙に大きなラベルを並べるには --scale-to を使ってください</translation>
    </message>
    <message>
        <source>--columns is for a CSV without a header and does not go with --column; name the columns in --columns alone</source>
        <translation>--columns は見出しのない CSV のためのもので、--column とは一緒に使えません。列は --columns だけで名指ししてください</translation>
    </message>
    <message>
        <source>--%1 does not go with --sheet label</source>
        <translation>--%1 は --sheet label とは一緒に使えません</translation>
    </message>
    <message>
        <source>%1 goes with --label-size</source>
        <translation>%1 は --label-size と一緒に使います</translation>
    </message>
    <message>
        <source>--no-turn goes with --template or --label-size</source>
        <translation>--no-turn は --template か --label-size と一緒に使います</translation>
    </message>
    <message>
        <source>--label-size needs --labels, the labels across and down as CxR</source>
        <translation>--label-size には --labels（横と縦のラベルの数を CxR で）が要ります</translation>
    </message>
    <message>
        <source>%1 does not go with %2: the stock gives the %3</source>
        <translation>%1 は %2 と一緒には使えません。%3は用紙が決めます</translation>
    </message>
    <message>
        <source>cut labels (try --outline for a test print)</source>
        <translation>切れ目（試し刷りには --outline をどうぞ）</translation>
    </message>
    <message>
        <source>page and its labels&apos; places</source>
        <translation>用紙とラベルの位置</translation>
    </message>
</context>
<context>
    <name>OutputFile</name>
    <message>
        <source>Give the name of a file.</source>
        <translation>ファイルの名前を指定してください。</translation>
    </message>
    <message>
        <source>To write into it, give -o - and redirect the standard output to it: -o - &gt; %1</source>
        <translation>そこへ書き込むには、-o - を指定して標準出力をリダイレクトしてください: -o - &gt; %1</translation>
    </message>
    <message>
        <source>could not save &apos;%1&apos;.
Reason: %2
%3</source>
        <translation>ファイル「%1」に保存できませんでした。
理由: %2
%3</translation>
    </message>
    <message>
        <source>&apos;%1&apos; already exists; give --force to replace it</source>
        <translation>「%1」は既にあります。置き換えるには --force を付けてください。</translation>
    </message>
    <message>
        <source>could not write to standard output: %1</source>
        <translation>標準出力に書き出せませんでした: %1</translation>
    </message>
    <message>
        <source>the labels in the folder &apos;%1&apos; may not have reached the disk.
Reason: %2
Check the free space and the state of the disk.</source>
        <translation>フォルダー「%1」のラベルをディスクに書き終えられませんでした。
理由: %2
空き容量とディスクの状態を確かめてください。</translation>
    </message>
</context>
<context>
    <name>OutputPath</name>
    <message>
        <source>&apos;%1&apos; is a file, not a folder; check the path</source>
        <translation>「%1」はフォルダーではなくファイルです。パスを確かめてください</translation>
    </message>
    <message>
        <source>the folder &apos;%1&apos; does not exist; create it, or give --parents (-p) to have it made</source>
        <translation>フォルダー「%1」がありません。作っておくか、--parents（-p）を付けて作らせてください</translation>
    </message>
    <message>
        <source>could not create the folder &apos;%1&apos; (%2); check the names and the permissions above it</source>
        <translation>フォルダー「%1」を作れませんでした（%2）。名前と、上のフォルダーの権限を確かめてください。</translation>
    </message>
</context>
<context>
    <name>OverrunMessages</name>
    <message>
        <source>%1 px into the rounded end</source>
        <translation>丸い端に %1 px</translation>
    </message>
    <message>
        <source>%1 px into the stripes</source>
        <translation>縞に %1 px</translation>
    </message>
    <message>
        <source>%1 px past the bar</source>
        <translation>バーの先へ %1 px</translation>
    </message>
    <message>
        <source>%1 px above the bar</source>
        <translation>バーの上へ %1 px</translation>
    </message>
    <message>
        <source>%1 px below the bar</source>
        <translation>バーの下へ %1 px</translation>
    </message>
    <message>
        <source>, </source>
        <extracomment>Joins the places where one text runs off its room.</extracomment>
        <translation>、</translation>
    </message>
    <message>
        <source>%1 runs %2</source>
        <translation>%1 が枠からはみ出しています（%2）</translation>
    </message>
</context>
<context>
    <name>PrintCommand</name>
    <message>
        <source>interrupted: nothing was printed</source>
        <translation>中断しました。何も印刷していません</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source>there is no printer on the print server; add one (lpadmin) or point CUPS_SERVER at the server that has it</source>
        <translation>印刷サーバーにプリンターがありません。プリンターを追加する（lpadmin）か、CUPS_SERVER でプリンターのあるサーバーを指定してください</translation>
    </message>
    <message>
        <source>there is no default printer; name one with --print=QUEUE (the server has %1) or set one with lpoptions -d QUEUE</source>
        <translation>既定のプリンターがありません。--print=キュー で指定する（サーバーにあるのは %1）か、lpoptions -d キュー で既定のプリンターを決めてください</translation>
    </message>
    <message>
        <source>there is no printer &apos;%1&apos; on the print server%2; lpstat -p lists the printers</source>
        <translation>印刷サーバーにプリンター「%1」がありません%2。プリンターの一覧は lpstat -p で見られます</translation>
    </message>
    <message>
        <source>printer &apos;%1&apos; is not accepting jobs%2; cupsaccept %1 lets it take them again</source>
        <translation>プリンター「%1」はジョブを受け付けていません%2。cupsaccept %1 で受け付けるようにできます</translation>
    </message>
    <message>
        <source>cannot reach the print server %1; check that CUPS is running and what CUPS_SERVER names</source>
        <translation>印刷サーバー %1 に届きません。CUPS が動いているかと、CUPS_SERVER の指定を確かめてください</translation>
    </message>
    <message>
        <source>printer &apos;%1&apos; refused the job%2; check the --print-option values</source>
        <translation>プリンター「%1」がジョブを断りました%2。--print-option の値を確かめてください</translation>
    </message>
    <message>
        <source>the job for printer &apos;%1&apos; was cut off while it was sent%2 and was cancelled; run it again</source>
        <translation>プリンター「%1」へのジョブは送る途中で切れたため%2、取り消しました。もう一度実行してください</translation>
    </message>
    <message>
        <source>interrupted: the job for printer &apos;%1&apos; was cancelled and nothing was printed</source>
        <translation>中断しました。プリンター「%1」へのジョブは取り消し、何も印刷していません</translation>
    </message>
    <message>
        <source>cannot load the print module %1 (%2); install velmora-label again</source>
        <translation>印刷機能 %1 を読み込めません（%2）。velmora-label をインストールし直してください</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>停止中</translation>
    </message>
    <message>
        <source>stopped: %1</source>
        <translation>停止中（%1）</translation>
    </message>
    <message>
        <source>1 label</source>
        <translation>ラベル 1 枚</translation>
    </message>
    <message>
        <source>%1 labels</source>
        <translation>ラベル %1 枚</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 ページ</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 ページ</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1、%2</translation>
    </message>
    <message>
        <source>%1 sent to %2 as job %3</source>
        <translation>%1 を %2 にジョブ %3 として送りました</translation>
    </message>
    <message>
        <source>; %1 rows failed</source>
        <translation>。%1 行は失敗しました</translation>
    </message>
    <message>
        <source>%1 (with --strict this label was not printed)</source>
        <translation>%1（--strict のため、このラベルは印刷しませんでした）</translation>
    </message>
    <message>
        <source>%1 is %2 bytes long in UTF-8, and the print server (CUPS) keeps a job&apos;s name of at most %3 bytes; shorten it</source>
        <translation>%1 は UTF-8 で %2 バイトありますが、印刷サーバー（CUPS）が保てるジョブ名は %3 バイトまでです。短くしてください</translation>
    </message>
    <message>
        <source>%1 has control characters, which a job&apos;s name cannot hold; the job is named &apos;%2&apos; without them</source>
        <translation>%1 にはジョブ名に使えない制御文字があるため、それを除いた「%2」をジョブ名にします</translation>
    </message>
    <message>
        <source>the job&apos;s title</source>
        <translation>ジョブの名前</translation>
    </message>
    <message>
        <source>Send the labels to the printer QUEUE (default: the default printer, as lp chooses it) as one job instead of writing files: a sheet run as its PDF, other labels one a page of the printer&apos;s paper, at its printable corner (a batch of three rows is one job of three pages). Takes --print=QUEUE, not --print QUEUE. A CSV&apos;s output column is not used.</source>
        <translation>ファイルを書く代わりに、ラベルをプリンター QUEUE（既定: lp と同じ決め方の既定のプリンター）に 1 つのジョブで送る。用紙に並べるときはその PDF を、ほかはプリンターの紙 1 ページに 1 枚ずつ、印刷できる範囲の角に置く（3 行の CSV なら 3 ページのジョブ 1 つ）。キューは --print=QUEUE と書く（--print QUEUE ではない）。CSV の output の列は使わない。</translation>
    </message>
    <message>
        <source>An option of the job as lp -o takes it (media=A4, sides=two-sided-long-edge, copies=2 ...); may be given more than once.</source>
        <translation>ジョブのオプションを lp -o と同じ形で渡す（media=A4、sides=two-sided-long-edge、copies=2 など）。何度でも指定できる。</translation>
    </message>
    <message>
        <source>The job&apos;s name with --print (default: the CSV&apos;s file name, or velmora-label).</source>
        <translation>--print のジョブの名前（既定: CSV のファイル名、なければ velmora-label）。</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;; to name the printer, write --print=%1</source>
        <translation>余分な引数「%1」があります。プリンターを指定するには --print=%1 と書いてください</translation>
    </message>
    <message>
        <source>--print-option takes NAME=VALUE (for example media=A4), not &quot;%1&quot;</source>
        <translation>--print-option には 名前=値 を指定してください（例: media=A4。「%1」ではなく）</translation>
    </message>
    <message>
        <source>printer &apos;%1&apos; is %2: the job waits in its queue until the printer is started again (cupsenable %1)</source>
        <translation>プリンター「%1」は%2です。ジョブはプリンターが再開する（cupsenable %1）までキューで待ちます</translation>
    </message>
    <message>
        <source>--print-option media=%1 asks for other paper than the sheets are laid out on, %2 (%3 x %4 mm): the labels will be misplaced on %1</source>
        <translation>--print-option media=%1 はシートを割り付けた紙 %2（%3 × %4 mm）とは別の紙を指定しています。%1 ではラベルの位置がずれます</translation>
    </message>
    <message>
        <source>printer &apos;%1&apos; prints on %2 (%3 x %4 mm) unless told; this job asks for its sheet&apos;s paper, %5</source>
        <translation>プリンター「%1」の既定の紙は %2（%3 × %4 mm）です。このジョブは用紙の紙 %5 を指定しています</translation>
    </message>
    <message>
        <source>printer &apos;%1&apos; prints on %2, whose printable area (%3 x %4 mm) is smaller than a label (%5 x %6 mm): the labels will be cut off</source>
        <translation>プリンター「%1」の紙 %2 は印刷できる範囲（%3 × %4 mm）がラベル（%5 × %6 mm）より小さいため、ラベルが切れます</translation>
    </message>
    <message>
        <source>there is no label to print, so nothing was sent</source>
        <translation>印刷するラベルがないので、何も送りませんでした</translation>
    </message>
</context>
<context>
    <name>PrintOptions</name>
    <message>
        <source>unknown sheet &quot;%1&quot;: give one of %2, or the size in millimetres as WxH (for example 100x150)</source>
        <translation>用紙「%1」はありません。%2 のどれかか、大きさをミリメートルで WxH のように（例: 100x150）指定してください</translation>
    </message>
    <message>
        <source>sheet %1: each side must be more than 0 and at most %2 mm</source>
        <translation>用紙 %1: 辺の長さは 0 より大きく %2 mm 以下にしてください</translation>
    </message>
    <message>
        <source>--%1 takes a length in millimetres from 0 to %2, not &quot;%3&quot;</source>
        <translation>--%1 には 0 から %2 までの長さをミリメートルで指定してください（「%3」ではなく）</translation>
    </message>
    <message>
        <source>Turn the sheet to landscape.</source>
        <translation>用紙を横向きにする。</translation>
    </message>
    <message>
        <source>Space between labels in millimetres, across and down (default 2,2).</source>
        <translation>ラベルの間隔（ミリメートル、横,縦。既定 2,2）。</translation>
    </message>
    <message>
        <source>Draw thin cutting marks beyond each label&apos;s corners.</source>
        <translation>各ラベルの角の外側に細いトンボ（裁ち線）を描く。</translation>
    </message>
    <message>
        <source>Print every label this wide, in millimetres, at its own aspect (default 75.14, its natural size).</source>
        <translation>すべてのラベルをこの幅（ミリメートル）で、縦横比を保って印刷する（既定 75.14、本来の大きさ）。</translation>
    </message>
    <message>
        <source>Draw bitmaps N times as large, 1 to 8; the texts are drawn at N times their size (default 1, the editor&apos;s pixels).</source>
        <translation>画像を N 倍（1〜8）の大きさで描く。文字も N 倍の大きさで描く（既定 1、エディターと同じ画素）。</translation>
    </message>
    <message>
        <source>--gap takes one length, or two as X,Y, not &quot;%1&quot;</source>
        <translation>--gap には長さを 1 つか、X,Y のように 2 つ指定してください（「%1」ではなく）</translation>
    </message>
    <message>
        <source>--scale-to takes a label width in millimetres, more than 0 and at most %1, not &quot;%2&quot;</source>
        <translation>--scale-to にはラベルの幅をミリメートルで、0 より大きく %1 以下で指定してください（「%2」ではなく）</translation>
    </message>
    <message>
        <source>a sheet of %1 x %2 mm has no room for one label of %3 x %4 mm inside margins of %5 mm; use a larger sheet, a smaller --margin or --scale-to</source>
        <translation>%1 × %2 mm の用紙には、余白 %5 mm の内側に %3 × %4 mm のラベルが 1 枚も入りません。大きな用紙にするか、--margin を小さくするか、--scale-to を使ってください</translation>
    </message>
    <message>
        <source>--scale takes a whole number from 1 to %1, not &quot;%2&quot;</source>
        <translation>--scale には 1 から %1 までの整数を指定してください（「%2」ではなく）</translation>
    </message>
    <message>
        <source>labels of %1 x %2 mm make more than %3 to a sheet; use a larger --scale-to</source>
        <translation>%1 x %2 mm のラベルは1枚に %3 枚を超えます。--scale-to を大きくしてください</translation>
    </message>
    <message>
        <source>Lay the labels out on sheets of SHEET (A4, A5, Letter, Legal, or WxH in millimetres) and write one PDF, page by page, -o - for the standard output (a failure midway cuts the stream short and exits 1); an output named .pdf is laid out on A4 without it. SHEET label makes pages of one label each (plus --margin, default 0), for a roll of single labels. A CSV needs no output column; a row that cannot be drawn leaves its place empty.</source>
        <translation>ラベルを用紙 SHEET（A4、A5、Letter、Legal か、ミリメートルで WxH）に並べて 1 つの PDF にページごとに書き出す。-o - で標準出力へ（途中で失敗すると出力はそこで切れ、終了ステータスは 1）。出力名が .pdf なら、このオプションなしでも A4 に並べる。CSV に output の列は要らない。描けない行は、その場所を空けておく。SHEET を label にすると、1 ページにラベル 1 枚（と --margin、既定 0）のページを作る（1 枚ずつのラベルのロール紙用）。</translation>
    </message>
    <message>
        <source>Empty border of the sheet in millimetres, one length for all four sides or four as TOP,RIGHT,BOTTOM,LEFT (default 10; two or three values are refused).</source>
        <translation>用紙の余白（ミリメートル）。1 つなら四辺とも、4 つなら 上,右,下,左 の順（既定 10。2 つや 3 つは受け付けない）。</translation>
    </message>
    <message>
        <source>List the templates whose name or description holds WORD (all without one) and exit.</source>
        <translation>名前か説明に WORD を含むテンプレート（なければすべて）を表示して終わる。</translation>
    </message>
    <message>
        <source>Stock not in a catalogue, as its box gives it: the label&apos;s size in millimetres, with --labels, and --pitch, --top-margin, --left-margin where the box gives them; the page is --sheet.</source>
        <translation>テンプレート集にない用紙を箱の表示どおりに指定する: ラベルの大きさ（ミリメートル）に --labels と、箱にあれば --pitch、--top-margin、--left-margin を添える。用紙は --sheet。</translation>
    </message>
    <message>
        <source>Labels across and down the stock, as 3x7.</source>
        <translation>横と縦のラベルの数（3x7 のように）。</translation>
    </message>
    <message>
        <source>From one label&apos;s edge to the next one&apos;s, across and down, in millimetres (default: the label size, no gap).</source>
        <translation>ラベルの端から次のラベルの端までの距離、横と縦（ミリメートル。既定はラベルの大きさ、すき間なし）。</translation>
    </message>
    <message>
        <source>From the page&apos;s top edge to the first row of labels, in millimetres (default: the labels centred).</source>
        <translation>用紙の上端から最初の行のラベルまで（ミリメートル。既定は中央にそろえる）。</translation>
    </message>
    <message>
        <source>From the page&apos;s left edge to the first column of labels, in millimetres (default: the labels centred).</source>
        <translation>用紙の左端から最初の列のラベルまで（ミリメートル。既定は中央にそろえる）。</translation>
    </message>
    <message>
        <source>Never turn a label to fit a tall cell; it stays upright, smaller.</source>
        <translation>縦長の枠でもラベルを回さない（小さくなっても正立のまま）。</translation>
    </message>
    <message>
        <source>Draw a thin line around each label&apos;s cell, for a test print on plain paper.</source>
        <translation>各ラベルの枠に細い線を引く（普通紙での試し刷りのため）。</translation>
    </message>
    <message>
        <source>Move everything on the page X mm right and Y mm down (negative: left, up), to make up for a printer&apos;s feed found with a test print.</source>
        <translation>ページ上のすべてを右に X mm、下に Y mm（負なら左、上）ずらす。試し刷りでわかったプリンターの送りのずれを補う。</translation>
    </message>
    <message>
        <source>the stock</source>
        <translation>用紙</translation>
    </message>
    <message>
        <source>--first %1 is past the sheet: it holds %2 labels, so give a place from 1 to %2</source>
        <translation>--first %1 は用紙の外です。用紙にはラベルが %2 枚なので、1 から %2 の位置を指定してください</translation>
    </message>
    <message>
        <source>Print on commercial label stock: BRAND:PART from the installed template catalogue and your own templates (letter case ignored), or a template FILE (a value starting with ./ or /, or one with a / or ending in .xml, .template or .sheet that is no template&apos;s name): the catalogue&apos;s XML, or a sheet file of the box&apos;s figures, one a line in the words of the options below (page = A4, label-size = 63.5x38.1, labels = 3x7, and pitch, top-margin, left-margin where the box gives them; # starts a comment line). Each label is fitted into its cell inside the template&apos;s markup margin.</source>
        <translation>市販のラベル用紙に印刷する。インストールされたテンプレート集と自分のテンプレートから メーカー:品番（大文字小文字は区別しない）で、またはテンプレートファイル FILE（./ か / で始まる値か、テンプレートの名前ではなく / を含むか .xml、.template、.sheet で終わる値）で指定する。ファイルはテンプレート集の XML か、箱に書かれた寸法を下のオプションと同じ名前で 1 行に 1 つ書いた用紙ファイル（page = A4、label-size = 63.5x38.1、labels = 3x7 と、箱にあれば pitch、top-margin、left-margin。# で始まる行はコメント）。各ラベルはテンプレートのマークアップ余白の内側で枠に合わせる。</translation>
    </message>
    <message>
        <source>Start at place N of the first sheet, to use up a partly used one: places count from 1 in reading order, by rows down the sheet and left to right along each, whatever grids the stock has. The summary names the next free place.</source>
        <translation>1 枚目の用紙の N 番目の位置から始める（使いかけの用紙のため）。位置は 1 から読む順に数える: 用紙の上から行ごとに、行の中は左から右へ。並びがいくつあっても同じ。最後の 1 行に次の空き位置が出る。</translation>
    </message>
    <message>
        <source>Leave these places of the first sheet empty, as 1-4,9,12: labels already peeled off, counted as --first counts (from place 1, not from --first). The list must leave a place free.</source>
        <translation>1 枚目の用紙のこれらの位置を空ける（1-4,9,12 のように）。はがし済みのラベルのためで、--first と同じく位置 1 から数える（--first からではない）。空きが 1 つは残る指定にすること。</translation>
    </message>
    <message>
        <source>Print each label N times, one after another on the sheet (1,1,2,2); a row that fails leaves N places empty.</source>
        <translation>各ラベルを N 枚ずつ続けて並べる（1,1,2,2）。失敗した行は N 個の位置を空ける。</translation>
    </message>
    <message>
        <source>With --copies, print the whole run N times instead (1,2,1,2); the rows are kept in memory until the last copy.</source>
        <translation>--copies と一緒に、各ラベルを続けて並べる代わりに全体を N 回くり返す（1,2,1,2）。最後の回まで行をメモリーに保つ。</translation>
    </message>
    <message>
        <source>Draw each label mirrored left to right in its own cell, for transfer paper and window film.</source>
        <translation>各ラベルを自分の枠の中で左右反転して描く（転写紙や窓用フィルムのため）。</translation>
    </message>
    <message>
        <source>--skip takes places from 1 to %1 and ranges of them, as 1-4,9,12, not &quot;%2&quot;</source>
        <translation>--skip には 1 から %1 までの位置とその範囲を 1-4,9,12 のように指定してください（「%2」は使えません）。</translation>
    </message>
    <message>
        <source>Print the black corners beside each bar&apos;s rounded ends, as the picture has them; without it the stock&apos;s own colour shows there (SHEET label always prints them).</source>
        <translation>バーの丸い両端の外側の黒い角を絵柄のとおりに印刷する。付けないとそこには用紙そのものの色が見える（SHEET が label ならいつも印刷する）。</translation>
    </message>
    <message>
        <source>the labels print at %1 times their size here, so their smallest lines come out %2 pt high, below the %3 pt most eyes read with ease; larger labels print them larger</source>
        <translation>この用紙ではラベルが本来の %1 倍の大きさで印刷されるので、いちばん小さい行は %2 pt になり、楽に読める %3 pt を下回ります。大きなラベルならもっと大きく印刷されます</translation>
    </message>
    <message>
        <source>--skip %1 leaves no place of the first sheet free (its %2 labels, from --first %3 on); skip fewer places or start on a fresh sheet</source>
        <translation>--skip %1 では 1 枚目の用紙（%2 枚分、--first %3 から）に空きが残りません。空ける位置を減らすか、新しい用紙から始めてください。</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>%1/%2 rows</source>
        <translation>%1/%2 行</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>%1 labels/s</source>
        <translation>%1 枚/秒</translation>
    </message>
    <message>
        <source>%1% read</source>
        <translation>%1% 読み込み済み</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>残り %1</translation>
    </message>
</context>
<context>
    <name>Quoted</name>
    <message>
        <source> and %1 more</source>
        <translation> ほか %1 件</translation>
    </message>
</context>
<context>
    <name>RowReport</name>
    <message>
        <source>warning: %1</source>
        <translation>警告: %1</translation>
    </message>
</context>
<context>
    <name>RowSource</name>
    <message>
        <source>cannot open the CSV file &apos;%1&apos; (%2); check its name and permissions</source>
        <translation>CSV ファイル「%1」を開けません（%2）。名前と権限を確かめてください。</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>（標準入力）</translation>
    </message>
</context>
<context>
    <name>SaveReason</name>
    <message>
        <source>The name is longer than the filesystem takes%2; give a shorter name.</source>
        <translation>ファイルの名前が長すぎます%2。保存先のファイルシステムが受け付ける長さを超えています。短い名前にしてください。</translation>
    </message>
    <message>
        <source>The disk is full%2. Delete files you no longer need, or write somewhere else.</source>
        <translation>ディスクの空き容量が足りないため書き込めませんでした%2。不要なファイルを消すか、別の場所に保存してください。</translation>
    </message>
    <message>
        <source>Your disk quota is used up%2. Delete files you no longer need, or ask the administrator for a larger quota.</source>
        <translation>ディスクの使用量の上限（クォータ）に達しました%2。不要なファイルを消すか、別の場所に保存してください。</translation>
    </message>
    <message>
        <source>The file would be larger than this user or filesystem may write (a file-size limit, ulimit -f)%2; raise the limit or write somewhere else.</source>
        <translation>ファイルの大きさの上限を超えました%2。この利用者か保存先のファイルシステムに許された大きさを超えています。別の場所に保存するか、上限を管理者に確かめてください。</translation>
    </message>
    <message>
        <source>You may not write in the folder &apos;%1&apos; or replace the file there%2; check the permissions, or write somewhere else.</source>
        <translation>フォルダー「%1」に書き込む権限がありません%2。別の場所に保存するか、フォルダーとファイルの権限を確かめてください。</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; is on a read-only disk%2; write to a disk that can be written.</source>
        <translation>フォルダー「%1」は読み取り専用のディスクにあり、変更できません%2。書き込めるディスクに保存してください。</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; is not there (any more)%2; create it, or give another one.</source>
        <translation>保存先のフォルダー「%1」がありません%2。あるフォルダーを選んでください。</translation>
    </message>
    <message>
        <source>A part of the path &apos;%1&apos; is a file, not a folder%2; check the path.</source>
        <translation>「%1」はフォルダーではありません%2。フォルダーを選び直してください。</translation>
    </message>
    <message>
        <source>There is a folder under that name%2; give the name of a file.</source>
        <translation>同じ名前のフォルダーがあります%2。別の名前にしてください。</translation>
    </message>
    <message>
        <source>The path goes through too many symbolic links, or in a circle%2; check the links.</source>
        <translation>保存先のパスのシンボリックリンクが多すぎるか、循環しています%2。別の場所に保存してください。</translation>
    </message>
    <message>
        <source>The name holds a character that the filesystem does not take%2; give another name.</source>
        <translation>保存先のファイルシステムでは使えない文字が名前にあります%2。別の名前にしてください。</translation>
    </message>
    <message>
        <source>The file is in use%2; close the program that uses it and try again.</source>
        <translation>ファイルが使用中です%2。使っているプログラムを閉じてから保存し直してください。</translation>
    </message>
    <message>
        <source>The disk reported an input/output error%2; check the disk and its cable or connection.</source>
        <translation>ディスクの読み書きでエラーが起きました%2。ディスクの状態を確かめてください。</translation>
    </message>
    <message>
        <source>Too many files are open%2; close other programs, or raise the limit on open files (ulimit -n).</source>
        <translation>開いているファイルが多すぎます%2。ほかのプログラムを閉じてから保存し直してください。</translation>
    </message>
    <message>
        <source>There is not enough memory%2; close other programs and try again.</source>
        <translation>メモリーが足りません%2。ほかのプログラムを閉じてから保存し直してください。</translation>
    </message>
    <message>
        <source>Check the folder, the free space and the permission to write.</source>
        <translation>フォルダー、空き容量、書き込む権限を確かめてください。</translation>
    </message>
    <message>
        <source>Writing stopped part way%2.</source>
        <translation>書き込みが途中で失敗しました%2。</translation>
    </message>
    <message>
        <source>a FIFO (named pipe)</source>
        <translation>FIFO（名前付きパイプ）</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ソケット</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>キャラクターデバイス</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ブロックデバイス</translation>
    </message>
    <message>
        <source>a special file</source>
        <translation>特殊なファイル</translation>
    </message>
    <message>
        <source>it is a symbolic link to %1, not to a file; only a file is replaced, so it was left as it is.</source>
        <translation>保存先は%1へのシンボリックリンクで、ファイルではありません。置き換えられるのはファイルだけなので、そのままにしました。</translation>
    </message>
    <message>
        <source>it is %1, not a file; only a file is replaced, so it was left as it is.</source>
        <translation>保存先は%1で、ファイルではありません。置き換えられるのはファイルだけなので、そのままにしました。</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation>（%1）</translation>
    </message>
    <message>
        <source> Give another name.</source>
        <translation>別の名前にしてください。</translation>
    </message>
</context>
<context>
    <name>SheetBatch</name>
    <message>
        <source>there is no label to print, so no PDF was written</source>
        <translation>印刷するラベルがないので、PDF は書き出しませんでした</translation>
    </message>
    <message>
        <source>the PDF reached %1 MB after %2 rows, the most one PDF can hold here, so it was not finished; split the input into runs of fewer rows</source>
        <translation>PDF が %2 行で %1 MB に達しました。ここで 1 つの PDF に収められる上限なので、PDF は完成させていません。入力をもっと少ない行数の実行に分けてください</translation>
    </message>
    <message>
        <source>%1 (with --strict this label was not written)</source>
        <translation>%1（--strict のため、このラベルは書き出しませんでした）</translation>
    </message>
    <message>
        <source>could not write to standard output: %1</source>
        <translation>標準出力に書き出せませんでした: %1</translation>
    </message>
</context>
<context>
    <name>SheetCommand</name>
    <message>
        <source>1 label</source>
        <translation>ラベル 1 枚</translation>
    </message>
    <message>
        <source>%1 labels</source>
        <translation>ラベル %1 枚</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 ページ</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 ページ</translation>
    </message>
    <message>
        <source>%1: %2 on %3</source>
        <translation>%1: %2、%3</translation>
    </message>
    <message>
        <source>; %1 rows failed and their places were left empty</source>
        <translation>。%1 行は描けず、その場所を空けました</translation>
    </message>
    <message>
        <source>, %1 s</source>
        <translation>、%1 秒</translation>
    </message>
    <message>
        <source>; next: --first %1</source>
        <translation>。次は --first %1</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>標準出力</translation>
    </message>
</context>
<context>
    <name>SheetRequest</name>
    <message>
        <source>the %1 of a sheet layout must lie between 0 and %2 mm</source>
        <translation>シートのレイアウトの%1は 0 から %2 mm の範囲にしてください</translation>
    </message>
    <message>
        <source>a sheet layout needs from 1 to %1 columns and rows, not %2 x %3</source>
        <translation>シートのレイアウトの列と行は 1 から %1 にしてください（%2 x %3 は使えません）</translation>
    </message>
    <message>
        <source>first cell&apos;s corner</source>
        <translation>最初の枠の角</translation>
    </message>
    <message>
        <source>pitch</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>cell size</source>
        <translation>枠の大きさ</translation>
    </message>
    <message>
        <source>the markup margin of a sheet layout leaves no room for the label</source>
        <translation>シートのレイアウトの余白が大きすぎて、ラベルを置く場所がありません</translation>
    </message>
    <message>
        <source>page size</source>
        <translation>用紙の大きさ</translation>
    </message>
    <message>
        <source>a sheet needs at least one layout</source>
        <translation>シートには少なくとも1つのレイアウトが必要です</translation>
    </message>
    <message>
        <source>a sheet holds at most %1 labels a page</source>
        <translation>シート1枚に置けるラベルは %1 枚までです</translation>
    </message>
    <message>
        <source>a sheet holds at most %1 labels a page, not %2</source>
        <translation>シート1枚に置けるラベルは %1 枚までです（%2 枚は置けません）</translation>
    </message>
    <message>
        <source>the first position must be from 1 to %1, the labels a page</source>
        <translation>開始位置は 1 から %1（1枚のラベル数）にしてください</translation>
    </message>
    <message>
        <source>copies must be from 1 to %1</source>
        <translation>部数は 1 から %1 にしてください</translation>
    </message>
    <message>
        <source>the page offset must lie between -%1 and %1 mm</source>
        <translation>用紙のずらし量は -%1 から %1 mm の範囲にしてください</translation>
    </message>
    <message>
        <source>the skipped places must be from 1 to %1, the labels a page, each once and in order</source>
        <translation>空ける位置は 1 から %1（1 ページのラベル数）まで、重ならず順に並べてください</translation>
    </message>
    <message>
        <source>the first sheet has no free place left for a label</source>
        <translation>1 枚目の用紙にラベルを置く空きが残っていません</translation>
    </message>
</context>
<context>
    <name>StockFile</name>
    <message>
        <source>unknown figure &apos;%1&apos;; did you mean %2?</source>
        <translation>知らない項目「%1」です。%2 のことですか？</translation>
    </message>
    <message>
        <source>unknown figure &apos;%1&apos;; a sheet file takes %2</source>
        <translation>知らない項目「%1」です。用紙ファイルに書ける項目は %2 です</translation>
    </message>
    <message>
        <source>%1: write each figure as KEY = VALUE (for example labels = 3x7), not &quot;%2&quot;</source>
        <translation>%1: 寸法は 1 行に 1 つ、項目 = 値 のように書いてください（例: labels = 3x7）。「%2」ではなく</translation>
    </message>
    <message>
        <source>%1: %2 is given twice (first on line %3); keep one</source>
        <translation>%1: %2 が 2 回書かれています（最初は %3 行目）。1 つだけ残してください</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is larger than %2 kB, too large for a sheet file of a few figures</source>
        <translation>「%1」は %2 kB より大きく、寸法を数行書く用紙ファイルとしては大きすぎます</translation>
    </message>
    <message>
        <source>%1: %2 is missing; add a line &quot;%2 = %3&quot; with the figure from the box, or give the stock in the template catalogue&apos;s XML format</source>
        <translation>%1: %2 がありません。箱に書かれた寸法で「%2 = %3」の行を足すか、用紙をテンプレート集の XML 形式で指定してください</translation>
    </message>
    <message>
        <source>%1: page takes %2, or the page&apos;s size in millimetres as WxH (for example 210x297), not &quot;%3&quot;</source>
        <translation>%1: page には %2 か、用紙の大きさをミリメートルで WxH のように（例: 210x297）指定してください（「%3」ではなく）</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a template file: neither the template catalogue&apos;s XML nor a sheet file of figures such as &quot;labels = 3x7&quot;</source>
        <translation>「%1」はテンプレートファイルではありません。テンプレート集の XML でも、「labels = 3x7」のような寸法を書いた用紙ファイルでもありません</translation>
    </message>
</context>
<context>
    <name>StockOptions</name>
    <message>
        <source>--margin takes lengths in millimetres from 0 to 1000, not &quot;%1&quot;</source>
        <translation>--margin には 0 から 1000 までの長さをミリメートルで指定してください（「%1」ではなく）</translation>
    </message>
    <message>
        <source>--margin takes one length for all four sides or four as TOP,RIGHT,BOTTOM,LEFT, not %1 (&quot;%2&quot;)</source>
        <translation>--margin には四辺共通の長さを 1 つか、上,右,下,左 の 4 つを指定してください（%1 つの「%2」ではなく）</translation>
    </message>
    <message>
        <source>--offset takes X,Y in millimetres (right and down; negative left and up), not &quot;%1&quot;</source>
        <translation>--offset には X,Y をミリメートルで指定してください（右と下。負なら左と上。「%1」ではなく）</translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 には %2 から %3 までの整数を指定してください（「%4」ではなく）</translation>
    </message>
    <message>
        <source>%1 takes the label&apos;s width and height in millimetres as WxH (for example 63.5x38.1), not &quot;%2&quot;</source>
        <translation>%1 にはラベルの幅と高さをミリメートルで WxH のように（例: 63.5x38.1）指定してください（「%2」ではなく）</translation>
    </message>
    <message>
        <source>%1 takes the labels across and down as CxR (for example 3x7, at most %2 labels), not &quot;%3&quot;</source>
        <translation>%1 には横と縦のラベルの数を CxR のように（例: 3x7、全部で %2 枚まで）指定してください（「%3」ではなく）</translation>
    </message>
    <message>
        <source>%1 takes the distance from one label to the next across and down in millimetres as HxV (for example 66x38.1), not &quot;%2&quot;</source>
        <translation>%1 には次のラベルまでの横と縦の距離をミリメートルで HxV のように（例: 66x38.1）指定してください（「%2」ではなく）</translation>
    </message>
    <message>
        <source>%1 takes a length in millimetres, not &quot;%2&quot;</source>
        <translation>%1 には長さをミリメートルで指定してください（「%2」ではなく）</translation>
    </message>
    <message>
        <source>%1 x %2 labels of %3 x %4 mm at a pitch of %5 x %6 mm do not fit on a page of %7 x %8 mm from a top margin of %9 mm and a left margin of %10 mm</source>
        <translation>%3 × %4 mm のラベル %1 × %2 枚をピッチ %5 × %6 mm で、上 %9 mm、左 %10 mm から並べると、%7 × %8 mm の用紙に収まりません</translation>
    </message>
</context>
<context>
    <name>StockTemplate</name>
    <message>
        <source>a label of %1 x %2 mm is too small to print; a label needs at least %3 mm a side</source>
        <translation>%1 × %2 mm のラベルは小さすぎて印刷できません。ラベルの各辺は %3 mm 以上必要です</translation>
    </message>
    <message>
        <source>a pitch of %1 x %2 mm is less than the label size %3 x %4 mm: the labels would overlap</source>
        <translation>ピッチ %1 × %2 mm がラベルの大きさ %3 × %4 mm より小さく、ラベルが重なります</translation>
    </message>
</context>
<context>
    <name>StopSignals</name>
    <message>
        <source>velmora-label: stopped by a signal; the labels being written were removed, those already written are whole
</source>
        <translation>velmora-label: シグナルで止められました。書きかけのラベルは消し、書き終えたラベルはそのまま残っています
</translation>
    </message>
</context>
<context>
    <name>TemplateCatalogue</name>
    <message>
        <source>a round label</source>
        <translation>円形のラベル</translation>
    </message>
    <message>
        <source>an elliptical label</source>
        <translation>楕円形のラベル</translation>
    </message>
    <message>
        <source>a CD label</source>
        <translation>CD のラベル</translation>
    </message>
    <message>
        <source>a label of another shape</source>
        <translation>ほかの形のラベル</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is %2, not a template file; it was passed over</source>
        <translation>「%1」は%2で、テンプレートファイルではないため読み飛ばしました</translation>
    </message>
    <message>
        <source>%1 (%2) is equivalent to %3, which is not in the catalogue</source>
        <translation>%1（%2）は %3 と同じとされていますが、%3 はテンプレート集にありません</translation>
    </message>
    <message>
        <source>%1 (%2) is in a loop of equivalents, back to %3; one of them must give its label</source>
        <translation>%1（%2）の同等指定（equiv）が輪になって %3 に戻っています。どれか 1 つにラベルを書いてください</translation>
    </message>
    <message>
        <source>%1 (%2) leads through more than %3 equivalents; name the template they lead to</source>
        <translation>%1（%2）は %3 を超える同等指定（equiv）をたどります。たどった先のテンプレートを指定してください</translation>
    </message>
    <message>
        <source>the template %1 (%2) cannot be used: %3</source>
        <translation>テンプレート %1（%2）は使えません: %3</translation>
    </message>
    <message>
        <source>%1 is %2 (%3); only rectangular labels (Label-rectangle) can be laid out on a sheet</source>
        <translation>%1 は%2（%3）です。用紙に並べられるのは長方形のラベル（Label-rectangle）だけです</translation>
    </message>
    <message>
        <source>the template %1 (%2) is for the page size &apos;%3&apos;, which the catalogue&apos;s paper-sizes.xml does not name</source>
        <translation>テンプレート %1（%2）の用紙の大きさ「%3」は、テンプレート集の paper-sizes.xml にありません</translation>
    </message>
    <message>
        <source>several brands have the part &apos;%1&apos;: %2; name one as BRAND:PART</source>
        <translation>品番「%1」は複数のメーカーにあります: %2。メーカー:品番 で指定してください</translation>
    </message>
    <message>
        <source>no template catalogue is installed, so &apos;%1&apos; is unknown; install the package glabels-data, or give the sheet as a template file or with the sheet options</source>
        <translation>テンプレート集がインストールされていないので「%1」はわかりません。パッケージ glabels-data を入れるか、用紙をテンプレートファイルか用紙のオプションで指定してください</translation>
    </message>
    <message>
        <source>no template &apos;%1&apos; among the %2 of the catalogue; --list-templates WORD lists those whose name or description holds WORD</source>
        <translation>テンプレート集の %2 件に「%1」はありません。--list-templates 語 で、名前か説明にその語を含むものを表示できます</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds no Template</source>
        <translation>「%1」に Template がありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; holds %2 templates (%3); put it in ~/.glabels as a .template file and name the one you mean as BRAND:PART</source>
        <translation>「%1」にはテンプレートが %2 件あります（%3）。~/.glabels に .template ファイルとして置き、使うものを メーカー:品番 で指定してください</translation>
    </message>
</context>
<context>
    <name>TemplateFile</name>
    <message>
        <source>%1 is missing</source>
        <translation>%1 がありません</translation>
    </message>
    <message>
        <source>%1=&quot;%2&quot; is not a length (a number with pt, in, mm, cm or pc, or a bare number of points)</source>
        <translation>%1=&quot;%2&quot; は長さではありません（数に pt、in、mm、cm、pc を付けるか、単位なしのポイント数）</translation>
    </message>
    <message>
        <source>%1=&quot;%2&quot; is not a count of 1 or more</source>
        <translation>%1=&quot;%2&quot; は 1 以上の数ではありません</translation>
    </message>
    <message>
        <source>the template %1 (%2): %3; its corners are taken as square</source>
        <translation>テンプレート %1（%2）: %3。角は丸めずに扱います</translation>
    </message>
    <message>
        <source>the label has no width or no height</source>
        <translation>ラベルに幅か高さがありません</translation>
    </message>
    <message>
        <source>the label has no Layout</source>
        <translation>ラベルに Layout がありません</translation>
    </message>
    <message>
        <source>a Template needs a brand and a part</source>
        <translation>Template には brand と part が要ります</translation>
    </message>
    <message>
        <source>the Template holds no label</source>
        <translation>Template にラベルがありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a template file (its outermost element is not Glabels-templates)</source>
        <translation>「%1」はテンプレートファイルではありません（いちばん外の要素が Glabels-templates ではありません）</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not well-formed XML: %2 (line %3)</source>
        <translation>「%1」は正しい XML ではありません: %2（%3 行目）</translation>
    </message>
</context>
</TS>
